#pragma once

// Keeps every test on loopback: each Qt network connection (web requests, picture loads, TCP sockets) asks the
// application's proxy factory first. A loopback peer goes direct; any other host fails the running test and is sent
// to a loopback port that refuses it, so no name is looked up and nothing leaves the machine.

#include <QString>

namespace pos::test {

// Installed once by the tests' main, before any test runs.
void installLoopbackOnlyNetworkGuard();

// Whether a peer name or address stays on this machine ("127.0.0.1", "::1", "localhost").
bool isLoopbackPeer(const QString &host);

} // namespace pos::test
