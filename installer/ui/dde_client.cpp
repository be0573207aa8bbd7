// The DDE client: initiate by broadcast, execute by posted message, answer a terminate.
#include <kvt/installer_ui/dde_client.h>

#include <cstring>
#include <thread>

namespace kvt::installer {

namespace {

// Memory a DDE partner may read; the kernel keeps every block where both can reach it.
constexpr UINT GMEM_DDESHARE = 0x2000;

HWND hwndDDE = 0;
HWND hwndServer = 0;
WORD fInitiate = 0;
WORD fAck = 0;

// A server that neither answers nor ends the conversation would hold the program for ever:
// the wait gives up after this long.
std::chrono::milliseconds wait_limit{30000};

}  // namespace

HWND dde_client_window() {
    return hwndDDE;
}
HWND dde_server_window() {
    return hwndServer;
}
void dde_forget_server() {
    hwndServer = 0;
}
void set_dde_wait_limit(std::chrono::milliseconds limit) {
    wait_limit = limit;
}
std::chrono::milliseconds dde_wait_limit() {
    return wait_limit;
}

HWND ddeInit(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
    hwndDDE = 0;
    hwndServer = 0;
    if (hPrevInstance == 0) {
        WNDCLASS wc;
        wc.style = 0;
        wc.lpfnWndProc = DDEWNDPROC;
        wc.hInstance = hInstance;
        wc.lpszClassName = "ddeClass";
        if (!RegisterClass(&wc)) return 0;
    }
    hwndDDE = CreateWindow("ddeClass", "", 0, 0, 0, 0, 0, 0, 0, hInstance, nullptr);
    return hwndDDE;
}

HWND ddeSendInitiate(ATOM application, ATOM topic) {
    fInitiate = 1;
    SendMessage(HWND_BROADCAST, WM_DDE_INITIATE, hwndDDE, MAKELONG(application, topic));
    fInitiate = 0;
    return hwndServer;
}

HWND ddeInitiate(const char* application, const char* topic) {
    const ATOM app = GlobalAddAtom(application);
    const ATOM top = GlobalAddAtom(topic);
    HWND server = ddeSendInitiate(app, top);
    if (!server) {
        // Started once only: a server that still does not answer is not there.
        if (WinExec(application, SW_SHOWNORMAL) > 31) server = ddeSendInitiate(app, top);
    }
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(top);
    return server;
}

LRESULT DDEWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DDE_ACK:
            if (fInitiate) {
                hwndServer = wParam;
                GlobalDeleteAtom(LOWORD(lParam));
                GlobalDeleteAtom(HIWORD(lParam));
            } else {
                // The command memory in the high word is freed by ddeExec after the wait.
                fAck = LOWORD(lParam) & 0x8000;
            }
            return 0;
        case WM_DDE_TERMINATE:
            ddeTerminate(wParam);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int ddeTerminate(HWND partner) {
    PostMessage(partner, WM_DDE_TERMINATE, hwndDDE, 0);
    if (partner == hwndServer) hwndServer = 0;
    return 1;
}

WORD ddeExec(HWND server, const char* command) {
    const std::size_t length = command ? std::strlen(command) : 0;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(length + 1));
    if (!memory) return 0;
    void* text = GlobalLock(memory);
    if (!text) {
        GlobalFree(memory);
        return 0;
    }
    std::memcpy(text, command ? command : "", length + 1);
    GlobalUnlock(memory);
    WORD result = 0;
    if (PostMessage(server, WM_DDE_EXECUTE, hwndDDE, MAKELONG(0, memory))) result = ddeWait(server);
    GlobalFree(memory);
    return result;
}

WORD ddeWait(HWND server) {
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, 0, WM_DDE_FIRST, WM_DDE_LAST, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (msg.wParam != server) continue;
            if (msg.message == WM_DDE_ACK) return fAck;
            if (msg.message == WM_DDE_DATA) return 1;
            if (msg.message == WM_DDE_TERMINATE) return 0;  // the server ended the conversation
            continue;
        }
        // Other messages stay queued until the wait is over; a server that is gone or silent
        // ends the wait with nothing accepted.
        if (!IsWindow(server)) return 0;
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace kvt::installer
