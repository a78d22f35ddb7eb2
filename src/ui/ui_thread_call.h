#pragma once
// How a port call made on a worker thread reaches the UI thread. A call that only changes what is
// shown is posted and not waited for. A call that needs the user's answer is posted too, and the
// worker then waits for that one answer through the PortGate, so closing the gate releases it at
// once. A call made on the UI thread itself never waits: it runs directly.
#include "session/port_gate.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace talveros {

// True when the caller runs on the thread `context` lives in.
inline bool onThreadOf(const QObject& context) {
    return QThread::currentThread() == context.thread();
}

// Runs `call` on the thread of `context` without waiting: directly when already there. Dropped when
// `context` is destroyed first.
template <class Call> void post(QObject& context, Call call) {
    if (onThreadOf(context)) {
        call();
    } else {
        QMetaObject::invokeMethod(&context, std::move(call), Qt::QueuedConnection);
    }
}

// Posts `ask` to the thread of `context` and blocks until it has answered, or
// until the gate closes (nullopt). `ask` receives the function that delivers the answer; it is not
// run at all when the gate has closed before it got its turn. Only one answer counts. Never call it on
// the thread of `context`: nothing could answer while it waits (the adapters check onThreadOf first).
template <class Answer>
std::optional<Answer> askAndWait(QObject& context, const std::shared_ptr<PortGate>& gate,
                                 std::function<void(std::function<void(Answer)>)> ask) {
    struct Pending {
        std::mutex mutex;
        std::optional<Answer> answer;
        std::atomic<bool> answered{false};
    };
    auto pending = std::make_shared<Pending>();
    std::function<void(Answer)> answer = [pending, weakGate = std::weak_ptr<PortGate>(gate)](Answer value) {
        if (pending->answered) {
            return;
        }
        {
            std::lock_guard lock(pending->mutex);
            pending->answer = std::move(value);
        }
        pending->answered = true;
        if (const auto gate = weakGate.lock()) {
            gate->notify();
        }
    };
    QMetaObject::invokeMethod(
        &context,
        [gate, ask = std::move(ask), answer = std::move(answer)] {
            if (!gate->closed()) {
                ask(answer);
            }
        },
        Qt::QueuedConnection);
    if (!gate->wait([&] { return pending->answered.load(); })) {
        return std::nullopt;
    }
    std::lock_guard lock(pending->mutex);
    return std::move(pending->answer);
}

} // namespace talveros
