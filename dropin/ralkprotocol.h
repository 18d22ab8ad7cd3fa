// The frames on a slave's IPC pipes. A call packet holds the application, object and function as CStrings and then the
// argument bytes; a reply packet holds the reply type as a CString and then the reply bytes.
#pragma once

namespace Ralk {

inline constexpr int sendCommand = 0; // A call packet that gets no reply.
inline constexpr int callCommand = 1; // A call packet that gets exactly one.
inline constexpr int replyCommand = 0;

} // namespace Ralk
