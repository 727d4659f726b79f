#include "timer_source.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace zv {

CQtTimerSource::CQtTimerSource() {
    // A board call still under way when the program ends would reach the board library after
    // it is gone: the thread ends with the event loop.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_receiver,
                         [this] { m_thread.Stop(); });
    }
}

CQtTimerSource::~CQtTimerSource() {
    for (auto& [id, timer] : m_timers) {
        delete timer;
    }
}

int CQtTimerSource::SetTimer(int periodMs, std::function<void()> fire) {
    m_nLastId = m_nLastId == INT32_MAX ? 1 : m_nLastId + 1;
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(fire));
    timer->start(std::max(0, periodMs));
    m_timers[m_nLastId] = timer;
    return m_nLastId;
}

void CQtTimerSource::KillTimer(int id) {
    const auto found = m_timers.find(id);
    if (found == m_timers.end()) {
        return;
    }
    found->second->stop();
    // The callback that kills its own timer is still running inside the timer's signal.
    found->second->deleteLater();
    m_timers.erase(found);
}

void CQtTimerSource::Acquire(std::function<void()> work, std::function<void()> done) {
    m_thread.Post([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        QMetaObject::invokeMethod(&m_receiver, std::move(done), Qt::QueuedConnection);
    });
}

CTimerSource& DefaultTimerSource() {
    static CQtTimerSource source;
    return source;
}

}  // namespace zv
