// A stand-in for a server that stops answering, as on a cut network: it takes TCP connections on
// the loopback and then says nothing, or (EGreeting::Answered) lets a PostgreSQL client in and
// then answers no statement.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace zv::testing {

// Runs one background thread from construction to destruction. That thread owns every accepted
// socket. The listening socket is closed by the destructor, but only after the thread has joined.
class CSilentServer {
public:
    // With None, whatever clients send is read and thrown away. With Answered, each client gets
    // one startup exchange and then silence.
    enum class EGreeting { None, Answered };

    explicit CSilentServer(EGreeting greeting = EGreeting::None) : m_greeting(greeting) {
        // Binding to port zero on the loopback lets the kernel pick a free port, and getsockname
        // then reports which one it chose.
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (m_listener < 0 ||
            ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_listener, 16) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // On any failure the thread is never started and m_nPort stays 0, so Url() returns an
            // empty string. A listener that was opened before the failure is still closed by the
            // destructor.
            return;
        }
        m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CSilentServer() {
        // Serve checks the flag after each poll, and each poll times out after 20 ms, so the join
        // waits at most about one poll period plus a read.
        m_bStop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        // Closing only after the join means Serve never polls a closed descriptor.
        if (m_listener >= 0) {
            ::close(m_listener);
        }
    }
    // The thread captures this, so copying the object would leave the thread pointing at the wrong
    // instance.
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;

    // A libpq connection string to the stand-in; empty when it could not listen.
    std::string Url() const {
        return m_nPort == 0 ? std::string()
                            : "host=127.0.0.1 port=" + std::to_string(m_nPort) +
                                  " dbname=zevodu user=tester sslmode=disable gssencmode=disable";
    }
    // How many connections it took.
    int Connections() const { return m_nConnections; }

private:
    // Per-connection state, touched only on the serving thread. m_strInput gathers bytes until the
    // startup message is whole.
    struct CClient {
        int m_socket = -1;
        std::string m_strInput;
        bool m_bGreeted = false;
    };

    void Serve() {
        std::vector<CClient> clients;
        while (!m_bStop) {
            // The list is rebuilt each round so that index 0 is always the listener and index i is
            // always clients[i - 1].
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            for (const CClient& client : clients) {
                watched.push_back({client.m_socket, POLLIN, 0});
            }
            // A timeout or an error just loops back to recheck m_bStop.
            if (::poll(watched.data(), watched.size(), 20) <= 0) {
                continue;
            }
            if ((watched[0].revents & POLLIN) != 0) {
                const int socket = ::accept(m_listener, nullptr, nullptr);
                if (socket >= 0) {
                    ++m_nConnections;
                    // A new client is appended after watched was built, so it is first read in the
                    // next round and the index mapping stays valid.
                    clients.push_back({socket, {}, false});
                }
            }
            for (std::size_t i = 1; i < watched.size(); ++i) {
                // Any event, a hang-up included, leads to Read. There a recv result of zero or
                // less is ignored.
                if (watched[i].revents != 0) {
                    Read(clients[i - 1]);
                }
            }
        }
        // Sockets are closed only when the server stops, so until then a client never sees its
        // connection end.
        for (const CClient& client : clients) {
            ::close(client.m_socket);
        }
    }

    // Takes what the client sent; greets it once its startup message is whole.
    void Read(CClient& client) {
        char buffer[4096];
        const ssize_t got = ::recv(client.m_socket, buffer, sizeof(buffer), 0);
        // In None mode, and after the greeting, bytes are drained and dropped, so a query sent
        // afterwards gets no answer.
        if (got <= 0 || m_greeting == EGreeting::None || client.m_bGreeted) {
            return;
        }
        client.m_strInput.append(buffer, static_cast<std::size_t>(got));
        // At least 8 bytes are needed: a 4-byte length followed by a 4-byte protocol code.
        if (client.m_strInput.size() < 8) {
            return;
        }
        const std::uint32_t length = Int32(client.m_strInput, 0);
        // The big-endian length counts its own four bytes; for example, 00 00 00 29 means a
        // 41-byte message.
        if (client.m_strInput.size() < length) {
            return;
        }
        // Any bytes that arrived together with the startup message are dropped along with it.
        client.m_strInput.clear();
        std::string reply = Message('R', Int32Text(0));  // no password asked
        for (const auto& [name, value] : {std::pair{"server_version", "15.0"},
                                          {"client_encoding", "UTF8"},
                                          {"standard_conforming_strings", "on"},
                                          {"integer_datetimes", "on"}}) {
            // Each ParameterStatus body is a name and a value, each ending in a NUL.
            reply += Message('S', std::string(name) + '\0' + value + '\0');
        }
        // BackendKeyData: process ID 4242 and secret key 1, eight bytes in all.
        reply += Message('K', Int32Text(4242) + Int32Text(1));
        // ReadyForQuery with status 'I' (idle). After this, libpq treats the connection as open.
        reply += Message('Z', "I");
        ::send(client.m_socket, reply.data(), reply.size(), MSG_NOSIGNAL);
        // The client is marked greeted even when send fails, so it is never greeted twice.
        client.m_bGreeted = true;
    }

    // Reads four bytes big-endian starting at at, which the caller keeps within the text. For
    // example, bytes 00 00 01 08 give 264.
    static std::uint32_t Int32(const std::string& text, std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(text[at + i]);
        }
        return value;
    }
    // Writes the value big-endian; for example, 4242 (0x1092) becomes 00 00 10 92.
    static std::string Int32Text(std::uint32_t value) {
        std::string text(4, '\0');
        for (int i = 3; i >= 0; --i) {
            text[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
            value >>= 8;
        }
        return text;
    }
    static std::string Message(char type, const std::string& body) {
        // The length covers itself and the body but not the type byte. So Message('Z', "I") is
        // 'Z', 00 00 00 05, 'I': six bytes.
        return type + Int32Text(static_cast<std::uint32_t>(body.size() + 4)) + body;
    }

    EGreeting m_greeting;
    int m_listener = -1;
    int m_nPort = 0;
    // Both flags are atomic: m_bStop is set by the destroying thread and read by Serve, and
    // m_nConnections is counted by Serve and read by the test.
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nConnections{0};
    std::thread m_thread;
};

}  // namespace zv::testing
