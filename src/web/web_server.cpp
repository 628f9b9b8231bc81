#include "web/web_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "base/thread_start.h"
#include "base/threads.h"
#include "web/access_token.h"
#include "web/api_routes.h"
#include "web/index_readers.h"
#include "web/json_text.h"
#include "web/request_limits.h"
#include "web/web_assets.h"

namespace wurlo::web {
namespace {

namespace fs = std::filesystem;

// No inline script or style, nothing from elsewhere, no framing: a value
// that got into the page as markup could still run nothing.
constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// The page's own addresses; each shows index.html, whose script reads the
// address to know what to show.
bool isPagePath(const std::string& path) {
    return path == "/" || path == "/modell" || path == "/aenderungen" || path == "/pruefung";
}

std::string germanStatusText(int status) {
    switch (status) {
        case 400:
            return "Die Anfrage ist fehlerhaft.";
        case 401:
            return "Anmeldung nötig: die Anfrage trägt nicht den Schlüssel dieses Servers.";
        case 404:
            return "Diese Adresse gibt es nicht.";
        case 405:
            return "Dieser Server beantwortet nur Abfragen (GET).";
        case 413:
            return "Die Anfrage ist zu groß.";
        case 414:
            return "Die Adresse ist zu lang.";
        default:
            return "Der Server konnte die Anfrage nicht beantworten.";
    }
}

void put(httplib::Response& res, const WebAnswer& answer) {
    res.status = answer.status;
    // An answer's own header takes the place of the default of that name
    // (a picture's long Cache-Control instead of no-store).
    for (const auto& [name, value] : answer.headers) {
        res.headers.erase(name);
        res.set_header(name, value);
    }
    if (!answer.contentType.empty()) res.set_content(answer.body, answer.contentType);
}

QueryParameters parametersOf(const httplib::Request& req) {
    QueryParameters out;
    for (const auto& [name, value] : req.params) out.emplace(name, value);
    return out;
}

class Scratch {
public:
    // A new folder that only this user may enter, under a name nobody had
    // (create_directory fails on a taken one), on every system.
    Scratch() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::random_device seed;
        std::mt19937_64 random(seed());
        for (int attempt = 0; attempt < 100 && m_folder.empty(); ++attempt) {
            const fs::path folder = base / ("wurlo-web-" + std::to_string(random() % 1'000'000'000'000ULL));
            if (!fs::create_directory(folder, ec) || ec) continue;
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
            m_folder = folder;
        }
    }
    ~Scratch() {
        std::error_code ec;
        if (!m_folder.empty()) fs::remove_all(m_folder, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    [[nodiscard]] const fs::path& folder() const { return m_folder; }

private:
    fs::path m_folder;
};

// The workers that answer the connections, started as every thread of the
// program is (base/thread_start.h): when the system refuses some, the
// server goes on with those it has; when it refuses all, each connection is
// answered on the listening thread.
class WorkerPool : public httplib::TaskQueue {
public:
    explicit WorkerPool(int count) {
        for (int i = 0; i < count; ++i) {
            std::optional<std::thread> worker = tryStartThread([this] { work(); });
            if (!worker) break;
            m_workers.push_back(std::move(*worker));
        }
    }
    ~WorkerPool() override { shutdown(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> task) override {
        if (m_workers.empty()) {
            task();
            return;
        }
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }

    void shutdown() override {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_ending = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_workers)
            if (t.joinable()) t.join();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_wake.wait(hold, [this] { return m_ending || !m_tasks.empty(); });
                // The connections already taken are answered before the end.
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_ending = false;
};

int workerCount(int asked) {
    if (asked > 0) return std::min(asked, 256);
    // A keep-alive connection holds its worker while it stays open, so
    // there are more workers than cores.
    return std::clamp(4 * defaultThreads(), 16, 64);
}

}  // namespace

Status serveIndex(const ServeOptions& options) {
    IndexReaders readers(options.indexPath, options.say);
    // Said before the server starts: a mistyped index is no server.
    if (Result<index::VaultIndex*> first = readers.forThisThread(); !first) return first.error();
    Scratch scratch;
    if (scratch.folder().empty())
        return Error(ErrorKind::WriteFailed, "cannot make a scratch folder for the workbooks");
    ApiContext context{readers, scratch.folder(), options.rules.get()};

    httplib::Server server;
    const int workers = workerCount(options.threads);
    server.new_task_queue = [workers] { return new WorkerPool(workers); };
    // SO_REUSEADDR alone: the library's default also sets SO_REUSEPORT, which
    // lets a second server take the same port and half of the requests.
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        // (Windows takes the value as char bytes, POSIX systems as any.)
        (void)setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
    });
    // Headers and body go out in separate writes; without this the second
    // waits for the client's delayed acknowledgement (some 40 ms).
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(kMaxBodyBytes);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(30, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(1000);
    server.set_default_headers({
        {"Content-Security-Policy", kContentSecurityPolicy},
        {"X-Content-Type-Options", "nosniff"},
        {"Referrer-Policy", "no-referrer"},
        {"X-Frame-Options", "DENY"},
        {"Cache-Control", "no-store"},
    });

    const std::optional<std::string> token = options.token;
    server.set_pre_routing_handler([token](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            put(res, errorAnswer(405, germanStatusText(405)));
            res.set_header("Allow", "GET, HEAD");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!token) return httplib::Server::HandlerResponse::Unhandled;
        if (req.has_param("token") && isPagePath(req.path)) {
            if (!sameToken(req.get_param_value("token"), *token)) {
                put(res, errorAnswer(401, germanStatusText(401)));
                return httplib::Server::HandlerResponse::Handled;
            }
            // The cookie lets the page's own requests through; the address
            // without the token keeps it out of the history.
            res.set_header("Set-Cookie",
                           std::string(kTokenCookie) + "=" + *token + "; Path=/; HttpOnly; SameSite=Strict");
            res.set_redirect(req.path, 303);
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::optional<std::string> bearer = bearerToken(req.get_header_value("Authorization"));
        const std::optional<std::string> cookie = cookieToken(req.get_header_value("Cookie"));
        if ((bearer && sameToken(*bearer, *token)) || (cookie && sameToken(*cookie, *token)))
            return httplib::Server::HandlerResponse::Unhandled;
        put(res, errorAnswer(401, germanStatusText(401)));
        res.set_header("WWW-Authenticate", "Bearer");
        return httplib::Server::HandlerResponse::Handled;
    });

    server.Get(".*", [&context](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/api/", 0) == 0) {
            put(res, answerApi(req.path, parametersOf(req), req.get_header_value("If-None-Match"), context));
            return;
        }
        const WebAsset* asset = findWebAsset(isPagePath(req.path) ? "/" : req.path);
        if (asset == nullptr) {
            put(res, errorAnswer(404, germanStatusText(404)));
            return;
        }
        const std::string type(asset->contentType);
        const bool text = type.rfind("text/", 0) == 0;
        res.set_content(std::string(asset->bytes), text ? type + "; charset=utf-8" : type);
        res.set_header("Cache-Control", "no-cache");
    });

    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        res.set_content("{\"fehler\":" + jsonText(germanStatusText(res.status)) + "}",
                        "application/json; charset=utf-8");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        put(res, errorAnswer(500, germanStatusText(500)));
    });

    const ListenAddress& at = options.address;
    int port = at.port;
    if (port == 0) {
        port = server.bind_to_any_port(at.host);
        if (port <= 0) return Error(ErrorKind::Refused, "cannot listen on " + at.host + " (any port)");
    } else if (!server.bind_to_port(at.host, port)) {
        return Error(ErrorKind::Refused,
                     "cannot listen on " + at.text() + " (taken, or not an address of this machine)");
    }
    const ListenAddress bound{at.host, port};
    if (options.say) {
        options.say("serving \"" + options.indexPath + "\" on http://" + bound.text() + "/ with " +
                    std::to_string(workers) + " workers");
        if (!bound.loopback())
            options.say("listening on " + bound.text() +
                        ", reachable from other machines: put a reverse proxy with TLS and login in front");
    }

    std::atomic<bool> ended{false};
    std::optional<std::thread> watcher = tryStartThread([&] {
        while (!ended) {
            if (options.stopRequested && options.stopRequested()) {
                server.stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    if (!watcher) return Error(ErrorKind::NoMemory, "cannot start a thread to watch for stop signals");
    const bool ran = server.listen_after_bind();
    ended = true;
    watcher->join();
    if (!ran && !(options.stopRequested && options.stopRequested()))
        return Error(ErrorKind::Other, "the server stopped listening on " + bound.text());
    return {};
}

}  // namespace wurlo::web
