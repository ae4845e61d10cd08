/*
 * Binds both handler references to `ProcessWide` objects, which the installing and the logging
 * code share.
 */
#include "core/quar_engine_log.h"

#include "platform/base/process_wide.h"

namespace quar {

QuarEngineLog::QuarLogHandler& QuarEngineLog::sLogHandler = ProcessWide<QuarLogHandler, QuarEngineLog>();
QuarEngineLog::QuarHintMsgHandler& QuarEngineLog::sHintMsgHandler = ProcessWide<QuarHintMsgHandler, QuarEngineLog>();

}  // namespace quar
