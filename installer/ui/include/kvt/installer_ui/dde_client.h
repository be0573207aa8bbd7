// The DDE client of the setup program: a hidden window through which it opens a conversation
// with a server (Program Manager), sends it execute commands one at a time and waits for each
// acknowledgement.
#pragma once

#include <kvt/user.h>

#include <chrono>

namespace kvt::installer {

// Creates the client window (registering "ddeClass" unless a previous instance did). Its
// handle, also kept as the module's client window, or 0 when that failed.
HWND ddeInit(HINSTANCE hInstance, HINSTANCE hPrevInstance);

// The server window that answers the initiate for `application`/`topic`; when none does, the
// application is started by its name once and asked again. 0 when no server answered.
HWND ddeInitiate(const char* application, const char* topic);
// Broadcasts the initiate; the server that answered last.
HWND ddeSendInitiate(ATOM application, ATOM topic);

// Sends `command` to `server` and waits for its answer: nonzero when the server took it
// (0x8000 for a positive acknowledgement, 1 for data), 0 when it refused it, when the command
// could not be passed on, or when the server ended the conversation or fell silent.
WORD ddeExec(HWND server, const char* command);
// Waits for `server`'s answer to the command just sent. Only DDE messages are taken meanwhile.
WORD ddeWait(HWND server);
// Answers a terminate from `partner`. Always 1.
int ddeTerminate(HWND partner);

LRESULT DDEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The module's state, for the installation flow and for tests.
HWND dde_client_window();
HWND dde_server_window();
void dde_forget_server();  // the conversation ended without a terminate of ours

// How long ddeWait waits for an answer before it gives up (a generous time unless changed).
void set_dde_wait_limit(std::chrono::milliseconds limit);
std::chrono::milliseconds dde_wait_limit();

}  // namespace kvt::installer
