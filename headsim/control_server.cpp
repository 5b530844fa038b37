#include "control_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "head.h"
#include "tcp_server.h"
#include "wait.h"

namespace headsim {
namespace {

const std::pair<const char*, FaultKind> kKinds[] = {
    {"refuse", FaultKind::Refuse},        {"silent", FaultKind::Silent},
    {"bad-accept", FaultKind::BadAccept}, {"short", FaultKind::Short},
    {"bad-mark", FaultKind::BadMark},     {"wrong-echo", FaultKind::WrongEcho},
    {"bad-status", FaultKind::BadStatus}, {"bad-checksum", FaultKind::BadChecksum},
    {"split", FaultKind::Split},          {"delay", FaultKind::Delay},
    {"close", FaultKind::Close},          {"garbage", FaultKind::Garbage},
    {"oversize", FaultKind::Oversize},    {"noise", FaultKind::Noise},
};

// The numbers of a fault line, in order, with what each may be. Whatever a client sends, a fault
// costs a bounded amount of memory and time: garbage and oversized answers of at most 64 KiB, a
// pause of at most a minute.
struct Bound {
    const char* name;
    int low;
    int high;
};
constexpr Bound kFaultNumbers[] = {
    {"REPEAT", 1, 1000},  // as --fault KIND:REPEAT takes it
    {"VALUE", 0, 255},    // a byte (of a frame, a piece's length or a seed)
    {"COUNT", 0, 65536},  // bytes of garbage or of oversize
    {"DELAY_MS", 0, 60000},
};

// A whole decimal number within its bound.
bool readBounded(const std::string& word, const Bound& bound, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < bound.low ||
        value > bound.high) {
        return false;
    }
    out = value;
    return true;
}

std::string hexLine(const Bytes& bytes) {
    std::string text;
    for (const uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, text.empty() ? "%02X" : " %02X", byte);
        text += hex;
    }
    return text;
}

}  // namespace

std::optional<FaultKind> faultKindByName(const std::string& name) {
    for (const auto& [text, kind] : kKinds) {
        if (name == text) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string controlReply(Head& head, TcpServer* tcp, const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "fault") {
        std::string name;
        words >> name;
        const auto kind = faultKindByName(name);
        if (!kind) {
            return "error: unknown fault " + name;
        }
        Fault fault{*kind};
        int delayMs = 0;
        int* const numbers[] = {&fault.repeat, &fault.value, &fault.count, &delayMs};
        for (size_t k = 0; k < std::size(kFaultNumbers); ++k) {
            std::string word;
            if (!(words >> word)) {
                break;
            }
            if (!readBounded(word, kFaultNumbers[k], *numbers[k])) {
                return std::string("error: fault ") + kFaultNumbers[k].name +
                       " must be a number from " + std::to_string(kFaultNumbers[k].low) + " to " +
                       std::to_string(kFaultNumbers[k].high);
            }
        }
        if (std::string extra; words >> extra) {
            return "error: fault takes at most four numbers after its kind";
        }
        fault.delay = std::chrono::milliseconds(delayMs);
        head.injectFault(fault);
        return "ok";
    }
    if (command == "clear") {
        head.clearFaults();
        head.clearRequests();
        return "ok";
    }
    if (command == "requests") {
        const std::vector<Bytes> requests = head.requests();
        std::string reply = std::to_string(requests.size());
        for (const Bytes& r : requests) {
            reply += "\n" + hexLine(r);
        }
        return reply;
    }
    if (command == "drop" && tcp != nullptr) {
        tcp->dropClient();
        return "ok";
    }
    return "error: unknown command " + command;
}

// Several clients at once, so that one that stays connected and silent keeps no other out.
constexpr size_t kMostClients = 16;
// Far longer than any command; a client that sends more without a line end is dropped.
constexpr size_t kLongestLine = 4096;

struct ControlServer::Impl {
    Impl(Head& h, TcpServer* t) : head(h), tcp(t) {}

    struct Client {
        int fd;
        std::string pending;  // the start of a line not yet ended
    };

    Head& head;
    TcpServer* tcp;
    int listener = -1;
    uint16_t port = 0;
    detail::Waker waker;
    std::thread worker;
    std::vector<Client> clients;  // the worker's alone

    void run();
    void accept();
    // Reads what the client sent and answers its whole lines; false when it is to be dropped.
    bool serve(Client& client);
};

void ControlServer::Impl::run() {
    for (;;) {
        std::vector<pollfd> fds = {{waker.fd(), POLLIN, 0}, {listener, POLLIN, 0}};
        for (const Client& client : clients) {
            fds.push_back({client.fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            continue;  // EINTR
        }
        if ((fds[0].revents & POLLIN) != 0) {
            for (const Client& client : clients) {
                close(client.fd);
            }
            clients.clear();
            return;
        }
        // From the back, so that dropping one leaves the indexes of those before it.
        for (size_t k = clients.size(); k-- > 0;) {
            if (fds[k + 2].revents != 0 && !serve(clients[k])) {
                close(clients[k].fd);
                clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            accept();
        }
    }
}

void ControlServer::Impl::accept() {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
        return;
    }
    if (clients.size() >= kMostClients) {
        close(fd);
        return;
    }
    clients.push_back({fd, {}});
}

bool ControlServer::Impl::serve(Client& client) {
    char chunk[512];
    const ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return true;
    }
    if (n <= 0) {
        return false;
    }
    // Only the new bytes are searched for a line end, so a long line costs its length once.
    size_t searchFrom = client.pending.size();
    client.pending.append(chunk, static_cast<size_t>(n));
    for (size_t end; (end = client.pending.find('\n', searchFrom)) != std::string::npos;) {
        std::string line = client.pending.substr(0, end);
        client.pending.erase(0, end + 1);
        searchFrom = 0;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string reply = controlReply(head, tcp, line) + "\n";
        // Replies are short; a client that does not read them is dropped rather than waited for.
        if (send(client.fd, reply.data(), reply.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(reply.size())) {
            return false;
        }
    }
    return client.pending.size() <= kLongestLine;
}

ControlServer::ControlServer(Head& head, TcpServer* tcp, uint16_t port)
    : impl_(std::make_unique<Impl>(head, tcp)) {
    Impl& i = *impl_;
    i.listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (i.listener < 0) {
        detail::throwErrno("socket");
    }
    const int on = 1;
    setsockopt(i.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(i.listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(i.listener, 4) != 0 ||
        getsockname(i.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        close(i.listener);
        errno = error;
        detail::throwErrno("control listen");
    }
    i.port = ntohs(address.sin_port);
    i.worker = std::thread([&i] { i.run(); });
}

ControlServer::~ControlServer() {
    impl_->waker.signal();
    impl_->worker.join();
    close(impl_->listener);
}

uint16_t ControlServer::port() const {
    return impl_->port;
}

}  // namespace headsim
