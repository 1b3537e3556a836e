// The MIDI services of the stand-in: a registry of clients, ports and
// endpoints inside this process, and one receive thread that hands queued
// packet lists to the read procedures.

#include "cfstring_p.h"
#include "midistandin_testing.h"

#include <CoreMIDI/CoreMIDI.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

using midistandin::Call;

// The kind decides which calls accept a reference and how run() treats a queued list: a
// destination takes it directly, an input port only through a connection that still exists.
enum class Kind { Client, OutputPort, InputPort, Destination, Source };

// One record serves all kinds, so some fields stay at their defaults: readProc and refCon are set
// only for input ports and destinations, and client stays 0 for a client itself.
struct Object {
    Kind kind = Kind::Client;
    MIDIClientRef client = 0; // the owner, for ports and endpoints
    // False when the object was created with a null name. Reading the name then gives
    // kMIDIUnknownProperty, while an object named with an empty string returns that empty string.
    bool hasName = false;
    std::string name;
    bool hasDisplayName = false; // set on its own; otherwise the name is shown
    std::string displayName;
    MIDIReadProc readProc = nullptr;
    void* refCon = nullptr;
};

// Links one input port to one source. MIDIPortConnectSource keeps at most one per pair, so a list
// from the source is queued once for each connected port.
struct Connection {
    UInt64 id = 0; // never reused: a delivery queued for an older connection is dropped
    MIDIPortRef port = 0;
    MIDIEndpointRef source = 0;
    // Read when a list is handed over, not when it is queued, so a changed value also applies to
    // lists already waiting.
    void* connRefCon = nullptr;
};

// One queued handover. It holds references instead of pointers because the target may be removed
// while the entry waits; run() looks the target up again and drops the entry if it is gone.
struct Delivery {
    MIDIObjectRef target = 0;   // an input port or a virtual destination
    MIDIEndpointRef source = 0; // for input ports: the source it came from
    UInt64 connectionId = 0;    // for input ports
    std::vector<Byte> list;     // a copy of the packet list
};

// What the receive thread is running right now.
struct Running {
    // Set and cleared under the registry lock around each read procedure, so that a disposing
    // thread can tell whether the callback it must outwait is still running.
    bool active = false;
    MIDIObjectRef target = 0;
    MIDIEndpointRef source = 0;
    UInt64 connectionId = 0;
};

// Walks the packets to find the list's real length, since sizeof would count one nominal packet of
// 256 data bytes. The structures are packed: 4 bytes of count, then 10 header bytes plus data per
// packet, so two packets of 3 bytes give 4 + 13 + 13 = 30. An empty list still gives 4 bytes.
std::vector<Byte> copyList(const MIDIPacketList* list) {
    std::size_t size = offsetof(MIDIPacketList, packet);
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i) {
        size += offsetof(MIDIPacket, data) + packet->length;
        packet = MIDIPacketNext(packet);
    }
    const auto* begin = reinterpret_cast<const Byte*>(list);
    return std::vector<Byte>(begin, begin + size);
}

// All shared state sits behind one mutex. The extern "C" functions take the lock themselves and
// then use the members directly; apart from instance(), onReceiveThread(), waitUntilDrained(),
// queued() and stop(), the methods expect the caller to hold it.
class Registry {
public:
    static Registry& instance() {
        // Never destroyed, so calls made during static destruction still find
        // it; only the receive thread is stopped at exit.
        static Registry* registry = [] {
            auto* r = new Registry;
            // The handler runs at exit, long after the initializer has returned, so calling
            // instance() inside it finds the finished registry.
            std::atexit([] { Registry::instance().stop(); });
            return r;
        }();
        return *registry;
    }

    std::mutex mutex;

    // Needs no lock: threadId_ is written once, in the constructor, before the receive thread can
    // get past its first lock.
    bool onReceiveThread() const { return std::this_thread::get_id() == threadId_; }

    // Returns the armed status for this kind of call, or 0. Caller holds the lock.
    OSStatus injected(Call call) {
        // An armed failure is used up by the first call that gets this far. The API functions ask
        // after their null checks but before looking up references, so a call refused with
        // paramErr leaves the failure armed.
        auto it = failures.find(call);
        if (it == failures.end())
            return noErr;
        OSStatus status = it->second;
        failures.erase(it);
        return status;
    }

    // The pointer refers into the map and stays valid until that object is erased. It must not be
    // used after the lock was released, and that includes a wait on a condition variable.
    Object* find(MIDIObjectRef ref) {
        auto it = objects.find(ref);
        return it == objects.end() ? nullptr : &it->second;
    }
    Object* find(MIDIObjectRef ref, Kind kind) {
        Object* o = find(ref);
        return o && o->kind == kind ? o : nullptr;
    }

    // Does not check the client; callers do that first. Callers that need a read procedure fill it
    // in before they release the lock, so the receive thread cannot meet a half-made object.
    MIDIObjectRef add(Kind kind, MIDIClientRef client, CFStringRef name) {
        MIDIObjectRef ref = nextRef_++;
        Object o;
        o.kind = kind;
        o.client = client;
        o.hasName = name != nullptr;
        o.name = midistandin::textOf(name);
        objects.emplace(ref, o);
        if (kind == Kind::Destination)
            destinations.push_back(ref);
        else if (kind == Kind::Source)
            sources.push_back(ref);
        return ref;
    }

    // Removes the object and every connection it takes part in; the refs of
    // everything removed are added to gone.
    void remove(MIDIObjectRef ref, std::set<MIDIObjectRef>* gone) {
        auto it = objects.find(ref);
        if (it == objects.end())
            return;
        if (it->second.kind == Kind::Client) {
            // The references are collected first because each recursive remove() erases from the
            // map, which would invalidate the iterator of a loop running over it.
            std::vector<MIDIObjectRef> owned;
            for (const auto& [r, o] : objects)
                if (o.kind != Kind::Client && o.client == ref)
                    owned.push_back(r);
            for (MIDIObjectRef r : owned)
                remove(r, gone);
        }
        // Dropping the connections also cancels lists already queued through them: run() no longer
        // finds their connection id.
        connections.erase(
            std::remove_if(connections.begin(), connections.end(),
                           [ref](const Connection& c) { return c.port == ref || c.source == ref; }),
            connections.end());
        destinations.erase(std::remove(destinations.begin(), destinations.end(), ref),
                           destinations.end());
        sources.erase(std::remove(sources.begin(), sources.end(), ref), sources.end());
        objects.erase(ref);
        gone->insert(ref);
    }

    // Waits until the receive thread runs no read procedure for which
    // busy(running) holds. Deliveries are checked under the lock before they
    // start, so once the objects are removed none starts afterwards. On the
    // receive thread itself this does not wait for its own callback.
    template <typename Busy>
    void waitUntilNotRunning(std::unique_lock<std::mutex>& lock, Busy busy) {
        if (onReceiveThread())
            return;
        // The wait releases the lock, so other threads may change the registry meanwhile. Whatever
        // is being disposed must therefore be taken out before this point, or a new callback for
        // it could start.
        idle_.wait(lock, [&] { return !running_.active || !busy(running_); });
    }
    // Checks the source as well as the target, so disposing a virtual source also waits for an
    // input port's callback that is handling a list from it. A caller must not hold a lock which
    // that read procedure needs, as neither would then go on.
    void waitFor(std::unique_lock<std::mutex>& lock, const std::set<MIDIObjectRef>& gone) {
        waitUntilNotRunning(lock, [&](const Running& r) {
            return gone.count(r.target) != 0 || gone.count(r.source) != 0;
        });
    }

    // Callers other than the receive thread wait while the queue is full, so
    // a source that sends faster than the read procedures run is slowed down
    // instead of queueing without bound. The receive thread itself (a read
    // procedure that answers) never waits: nothing else would make room.
    void waitForRoom(std::unique_lock<std::mutex>& lock) {
        // Waiting here would block the only thread that empties the queue, so an answer sent from
        // a read procedure is queued even when the limit has been reached.
        if (onReceiveThread())
            return;
        idle_.wait(lock, [&] { return stopping_ || queue_.size() < kMaxQueued; });
    }

    // Once the registry is stopping, the list is dropped without an error, and MIDISend still
    // returns noErr. Only the receive thread waits on wake_, so waking one waiter is enough.
    void enqueue(Delivery delivery) {
        if (stopping_)
            return;
        queue_.push_back(std::move(delivery));
        wake_.notify_one();
    }

    bool waitUntilDrained(int timeoutMs) {
        if (onReceiveThread())
            return false;
        std::unique_lock<std::mutex> lock(mutex);
        // Both conditions are needed: run() takes a list off the queue before calling its read
        // procedure, so an empty queue alone does not mean that the last callback has returned.
        // Stopping also ends the wait with true, because the remaining lists are discarded.
        return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return stopping_ || (queue_.empty() && !running_.active); });
    }

    // The list being handled right now is not counted, as it has already left the queue.
    std::size_t queued() {
        std::lock_guard<std::mutex> lock(mutex);
        return queue_.size();
    }

    // Counts deliveries: one list received from a source that is connected to three ports takes
    // three places.
    static constexpr std::size_t kMaxQueued = 1024; // packet lists

    std::map<MIDIObjectRef, Object> objects; // ordered by ref, i.e. by creation
    std::vector<MIDIEndpointRef> destinations;
    std::vector<MIDIEndpointRef> sources;
    std::vector<Connection> connections;
    std::map<Call, OSStatus> failures;
    // Starts at 1, so the id 0 carried by deliveries to virtual destinations matches no
    // connection.
    UInt64 nextConnectionId = 1;

private:
    Registry() {
        // The new thread blocks on this lock at the start of run() until threadId_ is stored.
        // Without it, a read procedure could run while onReceiveThread() still compares with an
        // empty id.
        std::lock_guard<std::mutex> lock(mutex);
        thread_ = std::thread([this] { run(); });
        threadId_ = thread_.get_id();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // The predicate is tested before sleeping and after each wake-up, so work queued while
            // a read procedure ran is not missed.
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                break;
            Delivery delivery = std::move(queue_.front());
            queue_.pop_front();
            // Stays null when the target or its connection has gone, and the list is then dropped.
            // The procedure and its pointers are copied to locals because the registry may change
            // once the lock is released.
            MIDIReadProc proc = nullptr;
            void* refCon = nullptr;
            void* srcConnRefCon = nullptr;
            if (Object* target = find(delivery.target)) {
                if (target->kind == Kind::Destination) {
                    proc = target->readProc;
                    refCon = target->refCon;
                } else if (target->kind == Kind::InputPort) {
                    for (const Connection& c : connections) {
                        // Matches by id and not by port and source. If a list is queued under
                        // connection 1 and the pair is then disconnected and connected again as 2,
                        // the old list is dropped.
                        if (c.id == delivery.connectionId) {
                            proc = target->readProc;
                            refCon = target->refCon;
                            srcConnRefCon = c.connRefCon;
                            break;
                        }
                    }
                }
            }
            if (proc) {
                // Set under the same hold of the lock as the lookup above. A disposing thread thus
                // either removes the object before the lookup, and nothing is called, or sees this
                // entry and waits.
                running_ = {true, delivery.target, delivery.source, delivery.connectionId};
                // The read procedure runs unlocked so that it can call back into these functions,
                // for example MIDISend; the mutex is not recursive. The packet bytes stay alive in
                // the local delivery until it returns.
                lock.unlock();
                proc(reinterpret_cast<const MIDIPacketList*>(delivery.list.data()), refCon,
                     srcConnRefCon);
                lock.lock();
                running_ = Running();
            }
            // Also needed when the list was dropped, since a place in the queue became free.
            // Threads waiting for room, for a drained queue and for a finished callback share this
            // condition variable, so all of them are woken.
            idle_.notify_all();
        }
        // Lists still queued at the end are discarded without being handed over.
        queue_.clear();
        idle_.notify_all();
    }

    // Called at process exit. If a read procedure is running on the receive thread, the join waits
    // for it to return; the loop then ends without starting another.
    void stop() {
        {
            // The lock is held only while setting the flag. Keeping it during the join would stop
            // run() from taking it again, and the thread could never finish.
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping_)
                return;
            stopping_ = true;
            wake_.notify_all();
        }
        if (!thread_.joinable())
            return;
        // A thread cannot join itself, so when a read procedure ends the process the thread is let
        // go instead.
        if (onReceiveThread())
            thread_.detach(); // exit() called from a read procedure
        else
            thread_.join();
    }

    std::condition_variable wake_; // work for the receive thread
    std::condition_variable idle_; // a delivery has finished
    std::deque<Delivery> queue_;
    Running running_;
    bool stopping_ = false;
    // Starts above 0, because callers read 0 as "no object", for example from MIDIGetSource with
    // an index outside the list.
    MIDIObjectRef nextRef_ = 0x1000;
    std::thread thread_;
    std::thread::id threadId_;
};

// Compares the text, not the pointer, so any string with the same characters names the property. A
// null property matches nothing.
bool isProperty(CFStringRef property, const char* name) {
    return property && midistandin::textOf(property) == name;
}

} // namespace

namespace midistandin {

// Keeps one status per kind of call: arming the same kind twice before it is used leaves only the
// later status. A status of 0 is used up without any effect, since the calls test for non-zero.
void failNextCall(Call call, OSStatus status) {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.failures[call] = status;
}

void clearInjectedFailures() {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.failures.clear();
}

// A client created without a name appears as an empty string, so the size of the result is still
// the number of live clients.
std::vector<std::string> liveClientNames() {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& entry : r.objects)
        if (entry.second.kind == Kind::Client)
            names.push_back(entry.second.name);
    return names;
}

std::vector<std::string> livePortNames() {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& entry : r.objects)
        if (entry.second.kind == Kind::OutputPort || entry.second.kind == Kind::InputPort)
            names.push_back(entry.second.name);
    return names;
}

bool waitUntilDrained(int timeoutMs) {
    return Registry::instance().waitUntilDrained(timeoutMs);
}

bool onReceiveThread() {
    return Registry::instance().onReceiveThread();
}

std::size_t queuedPacketLists() {
    return Registry::instance().queued();
}

std::size_t maxQueuedPacketLists() {
    return Registry::kMaxQueued;
}

} // namespace midistandin

extern "C" {

// The texts of these two constants must stay equal to the literals that the get and set functions
// pass to isProperty.
const CFStringRef kMIDIPropertyName = CFSTR("name");
const CFStringRef kMIDIPropertyDisplayName = CFSTR("displayName");

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc, void*, MIDIClientRef* outClient) {
    if (!outClient)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::ClientCreate))
        return status;
    // The stand-in's setup never changes on its own, so no notification is sent.
    *outClient = r.add(Kind::Client, 0, name);
    return noErr;
}

OSStatus MIDIClientDispose(MIDIClientRef client) {
    Registry& r = Registry::instance();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::ClientDispose))
        return status;
    if (!r.find(client, Kind::Client))
        return kMIDIInvalidClient;
    std::set<MIDIObjectRef> gone;
    // Removes the client's ports and endpoints first, then the client. All their references end up
    // in gone, so the single wait below covers every callback the client could have running.
    r.remove(client, &gone);
    // From inside a read procedure this returns at once, so the running callback may still be
    // using its refCon after the dispose call has returned.
    r.waitFor(lock, gone);
    return noErr;
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIPortRef* outPort) {
    if (!outPort)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::OutputPortCreate))
        return status;
    if (!r.find(client, Kind::Client))
        return kMIDIInvalidClient;
    *outPort = r.add(Kind::OutputPort, client, portName);
    return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort) {
    if (!outPort || !readProc)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::InputPortCreate))
        return status;
    if (!r.find(client, Kind::Client))
        return kMIDIInvalidClient;
    MIDIPortRef port = r.add(Kind::InputPort, client, portName);
    // Filled in under the same lock as add(), so no list can be handed to the port before its read
    // procedure is set.
    Object* o = r.find(port);
    o->readProc = readProc;
    o->refCon = refCon;
    *outPort = port;
    return noErr;
}

OSStatus MIDIPortDispose(MIDIPortRef port) {
    Registry& r = Registry::instance();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::PortDispose))
        return status;
    // Endpoints and clients share the same number space as ports, so the kind is checked here;
    // their references are refused and not removed.
    if (!r.find(port, Kind::InputPort) && !r.find(port, Kind::OutputPort))
        return kMIDIInvalidPort;
    std::set<MIDIObjectRef> gone;
    r.remove(port, &gone);
    r.waitFor(lock, gone);
    return noErr;
}

OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::PortConnectSource))
        return status;
    if (!r.find(port, Kind::InputPort))
        return kMIDIInvalidPort;
    Object* src = r.find(source);
    if (!src)
        return kMIDIObjectNotFound;
    if (src->kind != Kind::Source)
        return kMIDIWrongEndpointType;
    // Connecting the same pair again only replaces the reference pointer and keeps the id. Lists
    // already queued are still delivered, and with the new pointer; a second entry would deliver
    // each list twice.
    for (Connection& c : r.connections) {
        if (c.port == port && c.source == source) {
            c.connRefCon = connRefCon;
            return noErr;
        }
    }
    r.connections.push_back({r.nextConnectionId++, port, source, connRefCon});
    return noErr;
}

OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
    Registry& r = Registry::instance();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::PortDisconnectSource))
        return status;
    if (!r.find(port, Kind::InputPort))
        return kMIDIInvalidPort;
    auto it = std::find_if(r.connections.begin(), r.connections.end(), [&](const Connection& c) {
        return c.port == port && c.source == source;
    });
    if (it == r.connections.end())
        return kMIDINoConnection;
    // Copied because the erase below invalidates the iterator, while the wait still needs the id.
    UInt64 id = it->id;
    r.connections.erase(it);
    // Waits only for a callback of this connection. The same port may go on receiving from its
    // other sources.
    r.waitUntilNotRunning(lock,
                          [id](const Running& running) { return running.connectionId == id; });
    return noErr;
}

ItemCount MIDIGetNumberOfDestinations(void) {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.destinations.size();
}

MIDIEndpointRef MIDIGetDestination(ItemCount destIndex0) {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The count and this lookup lock separately, so the list may shrink between them; a loop over
    // the endpoints has to cope with 0 here.
    return destIndex0 < r.destinations.size() ? r.destinations[destIndex0] : 0;
}

ItemCount MIDIGetNumberOfSources(void) {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.sources.size();
}

MIDIEndpointRef MIDIGetSource(ItemCount sourceIndex0) {
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    return sourceIndex0 < r.sources.size() ? r.sources[sourceIndex0] : 0;
}

OSStatus MIDIObjectGetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef* str) {
    if (!propertyID || !str)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::ObjectGetStringProperty))
        return status;
    // Looks up any kind of object, so clients and ports have these properties too. *str is written
    // only on success.
    Object* o = r.find(obj);
    if (!o)
        return kMIDIObjectNotFound;
    if (isProperty(propertyID, "name")) {
        if (!o->hasName)
            return kMIDIUnknownProperty;
        *str = midistandin::newString(o->name);
        return noErr;
    }
    if (isProperty(propertyID, "displayName")) {
        // An endpoint created as "A" shows "A", and after its name is set to "B" it shows "B".
        // Once a display name "C" is set, later changes of the name no longer affect it.
        if (o->hasDisplayName)
            *str = midistandin::newString(o->displayName);
        else if (o->hasName)
            *str = midistandin::newString(o->name);
        else
            return kMIDIUnknownProperty;
        return noErr;
    }
    return kMIDIUnknownProperty;
}

OSStatus MIDIObjectSetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef str) {
    if (!propertyID || !str)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::ObjectSetStringProperty))
        return status;
    Object* o = r.find(obj);
    if (!o)
        return kMIDIObjectNotFound;
    if (isProperty(propertyID, "name")) {
        o->hasName = true;
        o->name = midistandin::textOf(str);
        return noErr;
    }
    if (isProperty(propertyID, "displayName")) {
        o->hasDisplayName = true;
        o->displayName = midistandin::textOf(str);
        return noErr;
    }
    return kMIDIUnknownProperty;
}

MIDIPacket* MIDIPacketListInit(MIDIPacketList* pktlist) {
    if (!pktlist)
        return nullptr;
    pktlist->numPackets = 0;
    return &pktlist->packet[0];
}

// Returns the packet just written, which the caller passes as curPacket next time. When it returns
// null the list is unchanged, so the packets added so far can be sent and a new list begun.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* pktlist, ByteCount listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, ByteCount nData, const Byte* data) {
    // A packet's length field has 16 bits, so more than 65535 data bytes cannot be expressed. Zero
    // bytes are allowed and give a packet with only a header.
    if (!pktlist || !curPacket || (nData > 0 && !data) || nData > 0xFFFF)
        return nullptr;
    auto* base = reinterpret_cast<Byte*>(pktlist);
    // Every call adds a packet of its own, right after the current one.
    Byte* at = pktlist->numPackets == 0 ? reinterpret_cast<Byte*>(curPacket)
                                        : reinterpret_cast<Byte*>(MIDIPacketNext(curPacket));
    const std::size_t headerSize = offsetof(MIDIPacket, data);
    if (at < base + offsetof(MIDIPacketList, packet))
        return nullptr;
    std::size_t offset = static_cast<std::size_t>(at - base);
    // The first test keeps the unsigned subtraction from wrapping. With listSize 32 and 3 data
    // bytes each, the first packet takes offsets 4 to 16 and the second 17 to 29; for a third, 32
    // - 30 = 2 is less than the 13 needed, so it is refused.
    if (offset > listSize || listSize - offset < headerSize + nData)
        return nullptr;
    auto* packet = reinterpret_cast<MIDIPacket*>(at);
    packet->timeStamp = time;
    packet->length = static_cast<UInt16>(nData);
    if (nData > 0)
        std::memcpy(at + headerSize, data, nData);
    pktlist->numPackets += 1;
    return packet;
}

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef dest, const MIDIPacketList* pktlist) {
    if (!pktlist)
        return paramErr;
    Registry& r = Registry::instance();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::Send))
        return status;
    // The port is only checked and not stored in the delivery, so disposing the output port
    // afterwards does not cancel lists it has already sent.
    if (!r.find(port, Kind::OutputPort))
        return kMIDIInvalidPort;
    Object* d = r.find(dest);
    if (!d)
        return kMIDIObjectNotFound;
    if (d->kind != Kind::Destination)
        return kMIDIWrongEndpointType;
    Delivery delivery;
    delivery.target = dest;
    // Copied before any waiting, so the caller may reuse its buffer as soon as the call returns.
    delivery.list = copyList(pktlist);
    // The destination may be disposed during this wait. The list is then still queued, and run()
    // drops it because the target is no longer found.
    r.waitForRoom(lock);
    r.enqueue(std::move(delivery));
    return noErr;
}

OSStatus MIDIDestinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                               void* refCon, MIDIEndpointRef* outDest) {
    if (!outDest || !readProc)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::DestinationCreate))
        return status;
    if (!r.find(client, Kind::Client))
        return kMIDIInvalidClient;
    MIDIEndpointRef dest = r.add(Kind::Destination, client, name);
    Object* o = r.find(dest);
    o->readProc = readProc;
    o->refCon = refCon;
    *outDest = dest;
    return noErr;
}

OSStatus MIDISourceCreate(MIDIClientRef client, CFStringRef name, MIDIEndpointRef* outSrc) {
    if (!outSrc)
        return paramErr;
    Registry& r = Registry::instance();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::SourceCreate))
        return status;
    if (!r.find(client, Kind::Client))
        return kMIDIInvalidClient;
    *outSrc = r.add(Kind::Source, client, name);
    return noErr;
}

OSStatus MIDIReceived(MIDIEndpointRef src, const MIDIPacketList* pktlist) {
    if (!pktlist)
        return paramErr;
    Registry& r = Registry::instance();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::Received))
        return status;
    Object* s = r.find(src);
    if (!s)
        return kMIDIObjectNotFound;
    if (s->kind != Kind::Source)
        return kMIDIWrongEndpointType;
    // This wait can release the lock, which makes the pointer s unusable afterwards; the source is
    // therefore looked up again by reference.
    r.waitForRoom(lock);
    // The connections are looked at after the wait: they may have changed.
    if (!r.find(src, Kind::Source))
        return kMIDIObjectNotFound;
    std::vector<Byte> copy;
    for (const Connection& c : r.connections) {
        if (c.source != src)
            continue;
        // The copy is made only once a connection is found, so a source without listeners costs
        // nothing. Even a list of no packets copies to 4 bytes, so an empty vector reliably means
        // "not copied yet".
        if (copy.empty())
            copy = copyList(pktlist);
        Delivery delivery;
        delivery.target = c.port;
        delivery.source = src;
        // Ties the list to this connection, so that disconnecting discards it even if the port and
        // the source both live on.
        delivery.connectionId = c.id;
        delivery.list = copy;
        r.enqueue(std::move(delivery));
    }
    return noErr;
}

OSStatus MIDIEndpointDispose(MIDIEndpointRef endpt) {
    Registry& r = Registry::instance();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (OSStatus status = r.injected(Call::EndpointDispose))
        return status;
    Object* o = r.find(endpt);
    if (!o)
        return kMIDIObjectNotFound;
    if (o->kind != Kind::Destination && o->kind != Kind::Source)
        return kMIDIWrongEndpointType;
    std::set<MIDIObjectRef> gone;
    r.remove(endpt, &gone);
    // For a destination this waits for its own read procedure; for a source, for any input port
    // callback that is handling one of its lists.
    r.waitFor(lock, gone);
    return noErr;
}

} // extern "C"
