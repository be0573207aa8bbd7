#include <kvt/progman/progman_server.h>

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <kvt/progman/progman_commands.h>

namespace kvt::progman {

namespace {

constexpr const char* class_name = "kvtProgman";
constexpr const char* dde_name = "PROGMAN";  // both the application and the topic
constexpr WORD ack_positive = 0x8000;
constexpr UINT winexec_file_not_found = 2;
constexpr UINT winexec_started = 33;

bool names_progman(ATOM atom) {
    if (atom == 0) return true;  // left open by the client: any application, any topic
    char name[64] = {};
    GlobalGetAtomName(atom, name, sizeof name);
    return std::strlen(name) == std::strlen(dde_name) && strncasecmp(name, dde_name, 8) == 0;
}

class Server {
  public:
    explicit Server(GroupStore store) : store_(std::move(store)), commands_(store_) {}

    HWND hwnd = 0;
    std::string last_refusal;

    LRESULT handle(HWND h, UINT msg, WPARAM w, LPARAM l) {
        switch (msg) {
            case WM_DDE_INITIATE:
                initiate(static_cast<HWND>(w), LOWORD(l), HIWORD(l));
                return 0;
            case WM_DDE_EXECUTE:
                execute(static_cast<HWND>(w), static_cast<HGLOBAL>(HIWORD(l)));
                return 0;
            case WM_DDE_TERMINATE:
                terminate(static_cast<HWND>(w));
                return 0;
            case WM_DDE_REQUEST:
            case WM_DDE_POKE:
            case WM_DDE_ADVISE:
            case WM_DDE_UNADVISE:
                // Program Manager serves no data; say no, so that no client waits for it.
                PostMessage(static_cast<HWND>(w), WM_DDE_ACK, hwnd, MAKELONG(0, HIWORD(l)));
                return 0;
            case WM_DESTROY:
                commands_.write_menus();
                hwnd = 0;
                partners_.clear();
                return 0;
            default:
                return DefWindowProc(h, msg, w, l);
        }
    }

  private:
    bool is_partner(HWND client) const {
        return std::find(partners_.begin(), partners_.end(), client) != partners_.end();
    }

    void initiate(HWND client, ATOM application, ATOM topic) {
        if (client == hwnd || !names_progman(application) || !names_progman(topic)) return;
        if (!is_partner(client)) partners_.push_back(client);
        // The answer carries atoms of our own, which the client deletes.
        SendMessage(client, WM_DDE_ACK, hwnd,
                    MAKELONG(GlobalAddAtom(dde_name), GlobalAddAtom(dde_name)));
    }

    void execute(HWND client, HGLOBAL commands) {
        WORD status = 0;
        if (!is_partner(client)) {
            last_refusal = "an execute from a window that opened no conversation";
        } else if (const char* text = static_cast<const char*>(GlobalLock(commands)); !text) {
            last_refusal = "the command memory cannot be locked";
        } else {
            // The block is the client's; read no further than it reaches, NUL or not.
            std::string line(text, strnlen(text, GlobalSize(commands)));
            GlobalUnlock(commands);
            ProgmanCommands::Outcome outcome = commands_.execute(line);
            if (outcome.accepted) {
                status = ack_positive;
            } else {
                last_refusal = outcome.error;
            }
            if (outcome.exit_requested) {
                PostMessage(client, WM_DDE_ACK, hwnd, MAKELONG(status, commands));
                exit();
                return;
            }
        }
        PostMessage(client, WM_DDE_ACK, hwnd, MAKELONG(status, commands));
    }

    void terminate(HWND client) {
        // Only a partner's terminate is answered, so two servers can never echo terminates.
        auto it = std::find(partners_.begin(), partners_.end(), client);
        if (it == partners_.end()) return;
        partners_.erase(it);
        commands_.write_menus();  // the client is done with what it asked for
        PostMessage(client, WM_DDE_TERMINATE, hwnd, 0);
    }

    // Ends every conversation and the server itself.
    void exit() {
        HWND self = hwnd;
        for (HWND partner : partners_) PostMessage(partner, WM_DDE_TERMINATE, self, 0);
        partners_.clear();
        DestroyWindow(self);
    }

    GroupStore store_;
    ProgmanCommands commands_;
    std::vector<HWND> partners_;
};

// The running server, if any. It outlives its window: a server whose window is gone is
// replaced at the next start, never freed from inside its own window procedure.
std::unique_ptr<Server> server;

bool server_running() {
    if (!server || server->hwnd == 0 || !IsWindow(server->hwnd)) return false;
    char name[32] = {};
    GetClassName(server->hwnd, name, sizeof name);
    return std::strcmp(name, class_name) == 0;
}

LRESULT server_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (server && server->hwnd == h) return server->handle(h, msg, w, l);
    return DefWindowProc(h, msg, w, l);
}

}  // namespace

HWND start_progman_server(GroupStore store) {
    if (server_running()) return server->hwnd;
    WNDCLASS wc{};
    wc.lpfnWndProc = server_proc;
    wc.lpszClassName = class_name;
    RegisterClass(&wc);  // fails harmlessly when a server of this run registered it before
    auto fresh = std::make_unique<Server>(std::move(store));
    HWND h = CreateWindow(class_name, "Program Manager", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (h == 0) return 0;
    fresh->hwnd = h;
    server = std::move(fresh);
    return h;
}

UINT start_progman(std::string_view, int) {
    if (const char* off = std::getenv("KVT_PROGMAN"); off && strcasecmp(off, "off") == 0)
        return winexec_file_not_found;
    if (server_running()) return winexec_started;
    return start_progman_server(GroupStore::from_environment()) ? winexec_started : 0;
}

void register_progman() {
    register_standin(dde_name, start_progman);
}

HWND progman_window() {
    return server_running() ? server->hwnd : 0;
}

std::string progman_last_refusal() {
    return server ? server->last_refusal : std::string();
}

}  // namespace kvt::progman
