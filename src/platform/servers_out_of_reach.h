#pragma once
// Servers known out of reach, for the files of the database layer; nothing else includes it. A
// session to such a server or an attempt to open one failed only after a long wait: every
// statement and open to it fails at once, on every connection of the process, instead of waiting
// as long again, until a thread of its own finds that the server answers again.
namespace platform {
struct DatabaseLocation;
}

namespace platform::engines {

bool out_of_reach(const DatabaseLocation& location);
// Marks the server and starts asking it every few seconds whether it answers; nothing while the
// threads that ask are being stopped.
void mark_out_of_reach(const DatabaseLocation& location);
// Stops every thread asking a server and waits for it (a question on its way ends within its
// timeout); the marks go with them. Later marks start threads of their own again.
void stop_probes();

}  // namespace platform::engines
