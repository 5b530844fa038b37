// Every version of a file that a reader could have seen while the panel was writing it: the one
// before, the one after, and whatever a thread reading the file over and over met between them.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

class SettingsVersions {
  public:
    explicit SettingsVersions(const QString& filePath) : m_path(filePath) {
        readOnce();
        m_reader = std::thread([this] {
            while (!m_stop.load()) {
                readOnce();
            }
        });
    }
    ~SettingsVersions() { stop(); }
    SettingsVersions(const SettingsVersions&) = delete;
    SettingsVersions& operator=(const SettingsVersions&) = delete;

    // Stops reading; the versions seen, in byte order.
    std::set<QByteArray> stop() {
        m_stop.store(true);
        if (m_reader.joinable()) {
            m_reader.join();
        }
        readOnce();
        std::lock_guard guard(m_lock);
        return m_seen;
    }

  private:
    void readOnce() {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray text = file.readAll();
            std::lock_guard guard(m_lock);
            m_seen.insert(text);
        }
    }

    QString m_path;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::set<QByteArray> m_seen;
    std::thread m_reader;
};
