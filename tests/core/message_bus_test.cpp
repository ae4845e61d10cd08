/*
 * Checks how the message bus orders, delivers and forgets listeners. Each listener appends its
 * signature to the message's first argument, so the string that Send returns shows who was called
 * and in what order.
 */
#include "core/msg_listener.h"
#include "tests/support/support.h"

namespace quar::test {
namespace {

/// Signs the message's first argument.
template <class Base>
struct Signer : Base {
  // The base depends on a template parameter, so the inherited method is found only through this.
  explicit Signer(std::string signature = "s") : name(std::move(signature)) { this->AddNotifyType(7); }
  void OnMsgArrived(std::uint16_t, Args& args) override {
    args[0] = args[0].Get<std::string>() + name;
    // The action is taken out before it runs, so it happens once even if it sends messages itself.
    if (then) std::exchange(then, nullptr)();
  }
  std::string name;
  std::function<void()> then;
};
using Listener = Signer<MsgListener>;

struct MessageBus : EngineTest {
  std::string Send() {
    Args args = {""};
    bus.MsgNotify(7, args);
    return args[0].Get<std::string>();
  }
  MsgNotifyManager& bus = MsgNotifyManager::Instance();
};

TEST_F(MessageBus, ANewListenerTakesThePlaceFreedLast) {
  Listener a("a"), b("b"), c("c");
  bus.AddMsgListener(a, {7, 8});
  EXPECT_EQ(Send(), "abc");
  // The first place is freed before the second, so d takes the second and a returns to the first.
  a.ClearNotifyTypes();
  b.ClearNotifyTypes();
  const Listener d("d");
  a.AddNotifyType(7);
  EXPECT_EQ(Send(), "adc");
}

TEST_F(MessageBus, ADispatchCallsItsSnapshotButNobodyWhoIsGone) {
  Listener a("a"), removed("r");
  auto freed = std::make_unique<Listener>("f");
  const auto component = SceneObject::Create("c")->AddComponent<Signer<ComponentMsgListener>>("c");
  std::optional<Listener> added;
  // The removed listener still exists and is called from the snapshot; the two destroyed ones are
  // skipped. The new one waits for the next message.
  a.then = [&] {
    removed.ClearNotifyTypes();
    freed.reset();
    component->Destroy();
    added.emplace("n");
  };
  EXPECT_EQ(Send(), "ar");
  EXPECT_EQ(Send(), "an");
}

TEST_F(MessageBus, AListenerMaySendAMessageThatIsDeliveredAtOnce) {
  Listener a("a"), b("b"), c("c");
  bus.AddMsgListener(c, 8);
  std::string inner;
  a.then = [&] {
    Args args = {""};
    bus.MsgNotify(8, args);
    inner = args[0].Get<std::string>();
  };
  EXPECT_EQ(Send(), "abc");
  EXPECT_EQ(inner, "c");
}

TEST_F(MessageBus, ForgetsAListenerThatSomebodyElseRegistered) {
  auto listener = std::make_unique<Listener>();
  // The listener has no types of its own left, yet its destruction must still undo the bus's
  // registration.
  listener->ClearNotifyTypes();
  bus.AddMsgListener(*listener, 7);
  listener.reset();
  EXPECT_EQ(Send(), "");
}

TEST_F(MessageBus, ErrorsReachTheSender) {
  Listener a("a"), b("b");
  a.then = [] { throw IoError("no"); };
  EXPECT_THROW(Send(), IoError);

  // The highest type allowed is 24999.
  a.AddNotifyType(24999);
  EXPECT_THROW(a.AddNotifyType(25000), OutOfRangeError);
  EXPECT_THROW(bus.MsgNotify(25000), OutOfRangeError);
  a.ClearNotifyTypes();
  EXPECT_EQ(Send(), "b");
}

struct Plain : Signer<SingletonMsgListener<Plain>> {};
struct InScene : Signer<ComponentSingletonListener<InScene>> {};

TEST_F(MessageBus, SingletonListeners) {
  // The first use creates and registers each singleton, which fixes the order.
  Plain::Instance().name = "p";
  InScene::Instance()->name = "i";
  EXPECT_EQ(Send(), "pi");
}

}  // namespace
}  // namespace quar::test
