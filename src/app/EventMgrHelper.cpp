#include "app/EventMgrHelper.h"

#include <algorithm>
#include <exception>

#include "engine/DebugLog.h"

EventMgrHelper::EventMgrHelper() {
    // Room for a busy frame up front, so steady traffic does not grow the lists.
    pending_[0].reserve(256);
    pending_[1].reserve(256);
    toRecycle_.reserve(256);
}

EventMgrHelper::~EventMgrHelper() {
    for (auto& list : pending_)
        for (LogicEvent* le : list) delete le;
}

void EventMgrHelper::Init() {
    isInit_ = true;
}

namespace {
// A pooled record's texts are empty and keep their storage: appending skips the general
// replace that assign runs (a third of a push's instructions, all inside the queue lock).
void SetText(std::string& slot, std::string_view text) {
    slot.clear();
    slot.append(text);
}
}  // namespace

bool EventMgrHelper::ExistLocked(EventDef ed) const {
    const auto& list = pending_[current_];
    return std::any_of(list.begin(), list.end(), [ed](const LogicEvent* le) { return le->Event == ed; });
}

LogicEvent* EventMgrHelper::TakeRecordLocked() {
    if (std::unique_ptr<LogicEvent> le = pool_.Alloc()) return le.release();
    return new LogicEvent();
}

void EventMgrHelper::PushEvent(EventDef ed, std::int32_t intdata0, std::int32_t intdata1,
                               std::string_view strData0, std::string_view strData1, bool checkSameEvent,
                               float floatdata0, float floatdata1) {
    // One critical section for the test, the record and the append: producers contend once.
    std::scoped_lock lock(queueLock_);
    if (checkSameEvent && ExistLocked(ed)) return;
    LogicEvent* le = TakeRecordLocked();
    le->Event = ed;
    le->IntParam0 = intdata0;
    le->IntParam1 = intdata1;
    SetText(le->StrParam0, strData0);
    SetText(le->StrParam1, strData1);
    le->FloatParam0 = floatdata0;
    le->FloatParam1 = floatdata1;
    PushLocked(le);
}

void EventMgrHelper::PushEventEx(EventDef ed, std::any object0, std::any object1, std::int32_t data0,
                                 std::int32_t data1, std::string_view strData0, std::string_view strData1,
                                 bool checkSameEvent, float floatdata0, float floatdata1) {
    std::scoped_lock lock(queueLock_);
    if (checkSameEvent && ExistLocked(ed)) return;
    LogicEvent* le = TakeRecordLocked();
    le->Event = ed;
    le->Object0 = std::move(object0);
    le->Object1 = std::move(object1);
    le->IntParam0 = data0;
    le->IntParam1 = data1;
    SetText(le->StrParam0, strData0);
    SetText(le->StrParam1, strData1);
    le->FloatParam0 = floatdata0;
    le->FloatParam1 = floatdata1;
    PushLocked(le);
}

void EventMgrHelper::PushEvent(LogicEvent* le) {
    if (!le) return;
    std::scoped_lock lock(queueLock_);
    PushLocked(le);
}

void EventMgrHelper::PushEventWhenNotExist(EventDef ed) {
    std::scoped_lock lock(queueLock_);
    if (ExistLocked(ed)) return;
    LogicEvent* le = TakeRecordLocked();
    le->Event = ed;
    PushLocked(le);
}

bool EventMgrHelper::ExistEvent(EventDef ed) {
    std::scoped_lock lock(queueLock_);
    return ExistLocked(ed);
}

int EventMgrHelper::GetCount() {
    std::scoped_lock lock(queueLock_);
    return static_cast<int>(pending_[current_].size());
}

void EventMgrHelper::PushLocked(LogicEvent* le) {
    auto& list = pending_[current_];
    list.push_back(le);
    // Written only when the list stops being empty, so producers do not keep pulling the line
    // the idle frame polls.
    if (list.size() == 1) hasPending_.store(true, std::memory_order_release);
}

LogicEvent* EventMgrHelper::CreateLogicEvent() {
    std::scoped_lock lock(queueLock_);
    return TakeRecordLocked();
}

std::size_t EventMgrHelper::PoolCount() {
    std::scoped_lock lock(queueLock_);
    return pool_.Count();
}

void EventMgrHelper::RegisterEventHandler(EventDef ed, EventHandler* handler) {
    handlers_[ed].push_back(handler);
}

void EventMgrHelper::UnRegisterEventHandler(EventDef ed, EventHandler* handler) {
    auto it = handlers_.find(ed);
    if (it == handlers_.end()) return;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), handler);
    if (pos == list.end()) return;
    if (deliveryDepth_ == 0) {
        list.erase(pos);
        return;
    }
    // A delivery walks this list by position: erasing now would shift the next handler into
    // the slot just visited and it would miss the event. Blank the slot and compact once the
    // delivery ends.
    *pos = nullptr;
    needsCompaction_ = true;
}

void EventMgrHelper::CompactHandlers() {
    for (auto& [ed, list] : handlers_) std::erase(list, nullptr);
    needsCompaction_ = false;
}

void EventMgrHelper::Dispatch() {
    if (!hasPending_.load(std::memory_order_acquire)) return;
    int batchIndex;
    {
        std::scoped_lock lock(queueLock_);
        if (pending_[current_].empty()) return;
        batchIndex = current_;
        // Everything pushed from here on, by handlers of this batch too, waits for the next frame.
        current_ = (current_ + 1) % 2;
        hasPending_.store(false, std::memory_order_release);  // the new current list is empty
    }
    // Producers only touch pending_[current_], so the batch is ours without the lock.
    std::vector<LogicEvent*>& batch = pending_[batchIndex];
    toRecycle_.clear();
    for (LogicEvent* le : batch) Deliver(le);
    batch.clear();
    if (toRecycle_.empty()) return;
    std::scoped_lock lock(queueLock_);
    for (LogicEvent* le : toRecycle_) pool_.Free(std::unique_ptr<LogicEvent>(le));
    toRecycle_.clear();
}

void EventMgrHelper::Deliver(LogicEvent* le) {
    const EventDef ed = le->Event;
    auto it = handlers_.find(ed);
    if (it == handlers_.end()) {
        DebugLog::Log("event = " + EventDefName(ed) + " not find Handler");
        delete le;
        return;
    }
    // By position, re-reading the length: a handler may register others (they see this event
    // too); one unregistered meanwhile leaves a blank slot until the delivery ends.
    ++deliveryDepth_;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        EventHandler* h = it->second[i];
        if (!h) continue;
        try {
            h->HandleEvent(ed, le);
        } catch (const std::exception& e) {
            DebugLog::Log(EventDefName(ed) + " " + e.what());
        } catch (...) {
            DebugLog::Log(EventDefName(ed) + " unknown error");
        }
    }
    if (--deliveryDepth_ == 0 && needsCompaction_) CompactHandlers();
    if (le->Locked) {
        lockedRecords_.emplace_back(le);
        return;
    }
    le->Reset();
    toRecycle_.push_back(le);
}
