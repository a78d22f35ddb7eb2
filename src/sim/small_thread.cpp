#include "sim/small_thread.h"

namespace talveros::sim {

SmallThread::SmallThread(std::function<void(std::stop_token)> body, std::size_t stackBytes)
    : body_(std::move(body)) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return;
    }
    pthread_attr_setstacksize(&attributes, stackBytes);
    started_ = pthread_create(&thread_, &attributes, &SmallThread::run, this) == 0;
    pthread_attr_destroy(&attributes);
}

SmallThread::~SmallThread() {
    if (started_) {
        stop_.request_stop();
        pthread_join(thread_, nullptr);
    }
}

void* SmallThread::run(void* self) {
    auto* thread = static_cast<SmallThread*>(self);
    thread->body_(thread->stop_.get_token());
    return nullptr;
}

} // namespace talveros::sim
