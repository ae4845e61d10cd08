/*
 * Plays the part of the socket for a send queue. Put adds a frame, Start hands out the bytes to
 * write next, and Sent reports how many of them were taken. Several frames may wait at once, but a
 * second Start before Sent is refused.
 */
#include "net/send_queue.h"

#include "tests/net/blob_message.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

/// Queues the frame of `body`, of which the socket took `skip` bytes.
void Put(SendQueue& queue, const std::string& body, std::size_t skip = 0) {
  BlobMessage message(BytesOf(body));
  queue.Put(message.BuildFrame(false), skip);
}

std::string Frame(const std::string& body) { return std::string(AsText(BlobMessage(BytesOf(body)).Frame(false))); }

TEST(SendQueue, SendsWhatWaitsInOrderAndResumesWhereTheSocketStopped) {
  SendQueue queue(16);
  EXPECT_FALSE(queue.Sending());
  EXPECT_TRUE(queue.Start().empty());
  EXPECT_FALSE(queue.Sending());

  // Three bytes count as taken already, so the first Start begins at byte 3, and Sent(4) moves the
  // next one to byte 7.
  Put(queue, "first", 3);
  EXPECT_EQ(AsText(queue.Start()), Frame("first").substr(3));
  EXPECT_TRUE(queue.Sending());
  // Frames queued while a send is in flight go out together behind what it has not taken.
  Put(queue, "second");
  Put(queue, "third");
  queue.Sent(4);
  EXPECT_EQ(AsText(queue.Start()), Frame("first").substr(7));
  queue.Sent(Frame("first").size() - 7);
  EXPECT_EQ(AsText(queue.Start()), Frame("second") + Frame("third"));
  queue.Sent(Frame("second").size() + Frame("third").size());
  EXPECT_TRUE(queue.Start().empty());
  EXPECT_FALSE(queue.Sending());
}

TEST(SendQueue, AllocatesNothingOnceWarm) {
  SendQueue queue(16);
  const std::string body(5000, 'x');
  BlobMessage message(BytesOf(body));
  std::size_t allocations = 0;
  for (int round = 0; round < 4; ++round) {
    const auto count = AllocationsOf([&] {
      queue.Put(message.BuildFrame(false), 0);
      queue.Put(message.BuildFrame(false), 0);
      queue.Sent(queue.Start().size());
    });
    // Rounds 0 and 1 may still grow the buffers; rounds 2 and 3 must reuse them.
    if (round > 1) allocations += count.count;
  }
  EXPECT_EQ(allocations, 0U);
}

TEST(SendQueue, RefusesASecondSendAndACountBeyondTheSend) {
  SendQueue queue(16);
  EXPECT_THROW(queue.Sent(0), InvalidOperationError);
  Put(queue, "ab");
  const std::size_t size = queue.Start().size();
  EXPECT_THROW(queue.Start(), InvalidOperationError);
  EXPECT_THROW(queue.Sent(size + 1), InvalidOperationError);
  // Both refused calls left the send in flight, so its exact size is still accepted.
  queue.Sent(size);
}

}  // namespace
}  // namespace quar::test
