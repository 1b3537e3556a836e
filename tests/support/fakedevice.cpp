/*
 * Plays the device's end of a MIDI link through a destination and a source endpoint. Bytes
 * arriving at the destination pass through readProc to handlePacket, which logs them, updates the
 * parameter arrays and counts commands. A read request is answered by sendDump, which builds
 * packets from the current arrays and sends them out of the source. Read callbacks and test code
 * share the arrays, logs and settings, so these are touched under mutex_, and the lock is released
 * before any endpoint is created, disposed of or sent from. Signals and delayed answers go through
 * the object's event loop.
 */
#include "support/fakedevice.h"

#include <QMutexLocker>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/midistandin_testing.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace {

// The caller owns the returned string and must release it with CFRelease.
CFStringRef newCFString(const QString& text) {
    return CFStringCreateWithCString(kCFAllocatorDefault, text.toUtf8().constData(),
                                     kCFStringEncodingUTF8);
}

void setName(MIDIEndpointRef endpoint, const QString& name) {
    CFStringRef cf = newCFString(name);
    MIDIObjectSetStringProperty(endpoint, kMIDIPropertyName, cf);
    CFRelease(cf);
}

// Replaces each MIDIOUT in the name, so "X MIDIOUT2" gives "X MIDIIN2". The match is
// case-sensitive; a name without that text comes back unchanged, and both endpoints then share it.
QString sourceNameFor(const QString& destinationName) {
    QString name = destinationName;
    return name.replace(QLatin1String("MIDIOUT"), QLatin1String("MIDIIN"));
}

// Searches the system's list afresh on every call, because an endpoint's index can change as
// others come and go. Gives -1 for a null endpoint or one not in the list.
int indexIn(MIDIEndpointRef endpoint, ItemCount (*count)(), MIDIEndpointRef (*at)(ItemCount)) {
    if (endpoint == 0)
        return -1;
    const ItemCount n = count();
    for (ItemCount i = 0; i < n; ++i)
        if (at(i) == endpoint)
            return static_cast<int>(i);
    return -1;
}

// Filler destinations take whatever arrives and keep nothing.
void ignorePackets(const MIDIPacketList*, void*, void*) {}

QByteArray message(int status, int controller, int value) {
    QByteArray m(3, '\0');
    m[0] = static_cast<char>(status);
    m[1] = static_cast<char>(controller);
    m[2] = static_cast<char>(value);
    return m;
}

} // namespace

// Only a null source name is derived from the destination name; an empty but non-null one is kept.
// The client must exist before plug(), which creates the endpoints on it. A failure to plug is not
// reported here but shows in isPlugged().
FakeDevice::FakeDevice(const QString& destinationName, const QString& sourceName, QObject* parent)
    : QObject(parent), destName_(destinationName),
      srcName_(sourceName.isNull() ? sourceNameFor(destinationName) : sourceName) {
    MIDIClientCreate(CFSTR("FakeDevice"), nullptr, nullptr, &client_);
    plug();
}

FakeDevice::~FakeDevice() {
    // Waits until no read callback of this device runs; none starts afterwards.
    if (client_ != 0)
        MIDIClientDispose(client_);
}

bool FakeDevice::isPlugged() const {
    QMutexLocker locker(&mutex_);
    return destinationRef_ != 0;
}

// Creates both endpoints or neither: the members are set only once both calls succeed, and a
// destination whose source could not be made is disposed of again. The read callback gets this
// object as its context.
bool FakeDevice::createEndpoints() {
    QString dest, src;
    {
        QMutexLocker locker(&mutex_);
        dest = destName_;
        src = srcName_;
    }
    MIDIEndpointRef newDest = 0, newSrc = 0;
    CFStringRef cfDest = newCFString(dest);
    CFStringRef cfSrc = newCFString(src);
    OSStatus status = MIDIDestinationCreate(client_, cfDest, &FakeDevice::readProc, this, &newDest);
    if (status == noErr)
        status = MIDISourceCreate(client_, cfSrc, &newSrc);
    CFRelease(cfDest);
    CFRelease(cfSrc);
    if (status != noErr) {
        if (newDest != 0)
            MIDIEndpointDispose(newDest);
        return false;
    }
    QMutexLocker locker(&mutex_);
    destinationRef_ = newDest;
    sourceRef_ = newSrc;
    return true;
}

bool FakeDevice::plug() {
    if (isPlugged())
        return true;
    return createEndpoints();
}

// Gets the wanted indices by filling the lists up to them, relying on new endpoints being
// appended. With 2 destinations present and index 5 wanted, 3 fillers take 2 to 4 and the device
// gets 5. A negative index means no fillers for that list. An index already taken gives false and
// leaves the device unplugged.
bool FakeDevice::plugAt(int destinationIndex, int sourceIndex) {
    // Must come before the counting, or the device's own endpoints would be included in the
    // totals.
    unplug();
    const int destinations = static_cast<int>(MIDIGetNumberOfDestinations());
    const int sources = static_cast<int>(MIDIGetNumberOfSources());
    if ((destinationIndex >= 0 && destinationIndex < destinations) ||
        (sourceIndex >= 0 && sourceIndex < sources))
        return false;
    addFillers(destinationIndex < 0 ? 0 : destinationIndex - destinations,
               sourceIndex < 0 ? 0 : sourceIndex - sources);
    return createEndpoints();
}

// The references are cleared before the endpoints are disposed of, so isPlugged() and the index
// lookups already report the device as gone while disposal is still waiting.
void FakeDevice::unplug() {
    MIDIEndpointRef dest, src;
    {
        QMutexLocker locker(&mutex_);
        dest = destinationRef_;
        src = sourceRef_;
        destinationRef_ = 0;
        sourceRef_ = 0;
    }
    // Outside the lock: disposing waits for a running read callback, which
    // takes the lock.
    if (dest != 0)
        MIDIEndpointDispose(dest);
    if (src != 0)
        MIDIEndpointDispose(src);
}

// Swaps the source for a new endpoint of the same name while the destination stays in place. In
// between, sourceRef_ is 0, so a send that looks it up then returns false. Also returns false if
// there was no source to replace.
bool FakeDevice::replugSource() {
    MIDIEndpointRef old = 0;
    QString name;
    {
        QMutexLocker locker(&mutex_);
        old = sourceRef_;
        name = srcName_;
        sourceRef_ = 0;
    }
    if (old == 0)
        return false;
    MIDIEndpointDispose(old);
    MIDIEndpointRef fresh = 0;
    CFStringRef cfName = newCFString(name);
    const OSStatus status = MIDISourceCreate(client_, cfName, &fresh);
    CFRelease(cfName);
    if (status != noErr)
        return false;
    QMutexLocker locker(&mutex_);
    sourceRef_ = fresh;
    return true;
}

// Keeps the existing endpoints and changes only their name property. While unplugged it just
// stores the names, which the next plug() uses.
void FakeDevice::rename(const QString& destinationName, const QString& sourceName) {
    MIDIEndpointRef dest, src;
    const QString newSrcName = sourceName.isNull() ? sourceNameFor(destinationName) : sourceName;
    {
        QMutexLocker locker(&mutex_);
        destName_ = destinationName;
        srcName_ = newSrcName;
        dest = destinationRef_;
        src = sourceRef_;
    }
    if (dest != 0)
        setName(dest, destinationName);
    if (src != 0)
        setName(src, newSrcName);
}

QString FakeDevice::destinationName() const {
    QMutexLocker locker(&mutex_);
    return destName_;
}

QString FakeDevice::sourceName() const {
    QMutexLocker locker(&mutex_);
    return srcName_;
}

MIDIEndpointRef FakeDevice::destination() const {
    QMutexLocker locker(&mutex_);
    return destinationRef_;
}

MIDIEndpointRef FakeDevice::source() const {
    QMutexLocker locker(&mutex_);
    return sourceRef_;
}

int FakeDevice::destinationIndex() const {
    return indexIn(destination(), &MIDIGetNumberOfDestinations, &MIDIGetDestination);
}

int FakeDevice::sourceIndex() const {
    return indexIn(source(), &MIDIGetNumberOfSources, &MIDIGetSource);
}

// The index is looked up at the time of the call, so a label taken before a replug may be out of
// date; while unplugged it ends in "[-1]".
QString FakeDevice::outputLabel() const {
    return destinationName() + QStringLiteral(" [") + QString::number(destinationIndex()) + "]";
}

QString FakeDevice::inputLabel() const {
    return sourceName() + QStringLiteral(" [") + QString::number(sourceIndex()) + "]";
}

// The name counters run on across calls, so fillers added later do not repeat earlier names. Only
// endpoints that were really created are kept for removeFillers().
void FakeDevice::addFillers(int destinations, int sources) {
    for (int i = 0; i < destinations; ++i) {
        MIDIEndpointRef ref = 0;
        CFStringRef name =
            newCFString(QStringLiteral("Filler MIDIOUT %1").arg(fillerDestinations_++));
        if (MIDIDestinationCreate(client_, name, &ignorePackets, nullptr, &ref) == noErr)
            fillers_ << ref;
        CFRelease(name);
    }
    for (int i = 0; i < sources; ++i) {
        MIDIEndpointRef ref = 0;
        CFStringRef name = newCFString(QStringLiteral("Filler MIDIIN %1").arg(fillerSources_++));
        if (MIDISourceCreate(client_, name, &ref) == noErr)
            fillers_ << ref;
        CFRelease(name);
    }
}

void FakeDevice::removeFillers() {
    for (MIDIEndpointRef ref : std::as_const(fillers_))
        MIDIEndpointDispose(ref);
    fillers_.clear();
}

QList<FakeDevice::Packet> FakeDevice::packets() const {
    QMutexLocker locker(&mutex_);
    return received_;
}

QList<QByteArray> FakeDevice::messages() const {
    QMutexLocker locker(&mutex_);
    return receivedMessages_;
}

int FakeDevice::messageCount() const {
    QMutexLocker locker(&mutex_);
    return static_cast<int>(receivedMessages_.size());
}

int FakeDevice::packetCount() const {
    QMutexLocker locker(&mutex_);
    return static_cast<int>(received_.size());
}

void FakeDevice::clearReceived() {
    QMutexLocker locker(&mutex_);
    received_.clear();
    receivedMessages_.clear();
}

// Waits for a total since the last clearReceived(), not for that many new messages. qWaitFor keeps
// processing events, so delayed answers and packetReceived still get through during the wait.
bool FakeDevice::waitForMessages(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return messageCount() >= count; }, timeoutMs);
}

bool FakeDevice::waitForPackets(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return packetCount() >= count; }, timeoutMs);
}

// Maps a status byte and controller to the stored value, or null if there is no such parameter.
// The pointer leads into the shared arrays, so callers hold mutex_ for as long as they use it.
int* FakeDevice::slot(int status, int controller) {
    if (status == 0xBF && controller >= 0 && controller < kChannel15Count)
        return &channel15_[controller];
    if (status == 0xBE && controller >= 0 && controller < kChannel14Count)
        return &channel14_[controller];
    return nullptr;
}

const int* FakeDevice::slot(int status, int controller) const {
    return const_cast<FakeDevice*>(this)->slot(status, controller);
}

// Returns -1 for an unknown parameter, which no stored value can be mistaken for, since the
// setters and handlePacket keep 7 bits only.
int FakeDevice::parameter(int status, int controller) const {
    QMutexLocker locker(&mutex_);
    const int* value = slot(status, controller);
    return value ? *value : -1;
}

void FakeDevice::setParameter(int status, int controller, int value) {
    QMutexLocker locker(&mutex_);
    if (int* p = slot(status, controller))
        *p = value & 0x7F;
}

// Sets the current value as well as the one a factory reset brings back. A non-null slot proves
// that the status is 0xBF or 0xBE and the controller in range, so the same index is valid in the
// factory array.
void FakeDevice::setFactoryParameter(int status, int controller, int value) {
    QMutexLocker locker(&mutex_);
    if (int* p = slot(status, controller)) {
        *p = value & 0x7F;
        (status == 0xBF ? factory15_ : factory14_)[controller] = value & 0x7F;
    }
}

int FakeDevice::readRequestCount() const {
    QMutexLocker locker(&mutex_);
    return readRequests_;
}

int FakeDevice::storeCount() const {
    QMutexLocker locker(&mutex_);
    return stores_;
}

int FakeDevice::factoryResetCount() const {
    QMutexLocker locker(&mutex_);
    return factoryResets_;
}

void FakeDevice::setAnswering(bool on) {
    QMutexLocker locker(&mutex_);
    answering_ = on;
}

// Zero or less answers straight from the read callback; a positive delay goes through a timer on
// this object's thread.
void FakeDevice::setAnswerDelay(int ms) {
    QMutexLocker locker(&mutex_);
    answerDelayMs_ = ms;
}

void FakeDevice::setMessagesPerPacket(int count) {
    QMutexLocker locker(&mutex_);
    messagesPerPacket_ = count;
}

// The position counts dump messages, with the opening marker as 0: junk at 1 goes between that
// marker and the first parameter, and a position past the end puts it after the closing marker.
void FakeDevice::addJunk(const QByteArray& bytes, int position) {
    QMutexLocker locker(&mutex_);
    junk_.append({position, bytes});
}

void FakeDevice::clearJunk() {
    QMutexLocker locker(&mutex_);
    junk_.clear();
}

QList<QByteArray> FakeDevice::dumpPackets() const {
    QMutexLocker locker(&mutex_);
    return dumpPacketsLocked();
}

// The caller must hold mutex_. The dump is an opening marker, the channel 15 values, the channel
// 14 values and a closing marker that differs from the opening one only in its last byte.
QList<QByteArray> FakeDevice::dumpPacketsLocked() const {
    QList<QByteArray> messageList;
    messageList << message(0xBF, 0x7E, 0x00);
    for (int cc = 0; cc < kChannel15Count; ++cc)
        messageList << message(0xBF, cc, channel15_[cc]);
    for (int cc = 0; cc < kChannel14Count; ++cc)
        messageList << message(0xBE, cc, channel14_[cc]);
    messageList << message(0xBF, 0x7E, 0x01);

    // Pieces: the messages, each junk insertion before the message of its
    // position (or after the last one).
    const int count = static_cast<int>(messageList.size());
    QList<QByteArray> pieces;
    for (int i = 0; i <= count; ++i) {
        for (const auto& entry : junk_)
            if (entry.first == i || (i == count && entry.first > count))
                pieces << entry.second;
        if (i < count)
            pieces << messageList[i];
    }
    // Zero or less puts the whole dump into one packet.
    if (messagesPerPacket_ <= 0)
        return {pieces.join()};
    // A junk entry counts as one piece whatever its length. With 3 per packet and one junk entry
    // at position 1, the first packet holds the marker, the junk and controller 0.
    QList<QByteArray> result;
    for (qsizetype i = 0; i < pieces.size(); i += messagesPerPacket_)
        result << pieces.mid(i, messagesPerPacket_).join();
    return result;
}

bool FakeDevice::sendPacketList(const QList<QByteArray>& list) {
    const MIDIEndpointRef src = source();
    if (src == 0)
        return false;
    // A packet list has variable length, so the buffer is sized from the header offsets plus the
    // data rather than from sizeof, which includes a fixed data array.
    std::size_t size = offsetof(MIDIPacketList, packet);
    for (const QByteArray& bytes : list)
        size += offsetof(MIDIPacket, data) + static_cast<std::size_t>(bytes.size());
    std::vector<Byte> buffer(size);
    auto* packetList = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* packet = MIDIPacketListInit(packetList);
    for (const QByteArray& bytes : list) {
        packet =
            MIDIPacketListAdd(packetList, size, packet, 0, static_cast<ByteCount>(bytes.size()),
                              reinterpret_cast<const Byte*>(bytes.constData()));
        // MIDIPacketListAdd returns null when the packet does not fit; nothing has been sent at
        // that point.
        if (!packet)
            return false;
    }
    return MIDIReceived(src, packetList) == noErr;
}

bool FakeDevice::sendDump() {
    bool ok = true;
    // Each packet goes out in a list of its own. The send stands before "&& ok" so that a failure
    // does not stop the remaining packets; the result is true only if all were sent. The values
    // are those at the moment of sending, so with a delay, changes made after the request are
    // included.
    for (const QByteArray& packet : dumpPackets())
        ok = sendPacketList({packet}) && ok;
    return ok;
}

void FakeDevice::readProc(const MIDIPacketList* list, void* refCon, void*) {
    auto* self = static_cast<FakeDevice*>(refCon);
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i) {
        self->handlePacket(QByteArray(reinterpret_cast<const char*>(packet->data), packet->length));
        // Packets vary in length, so the next one is found with MIDIPacketNext and not by array
        // index.
        packet = MIDIPacketNext(packet);
    }
}

// Runs in the read callback. State is updated under the lock, and the answer is sent after its
// release because dumpPackets() and source() take the lock themselves.
void FakeDevice::handlePacket(const QByteArray& bytes) {
    bool answerNow = false;
    int delay = 0;
    {
        QMutexLocker locker(&mutex_);
        received_.append({bytes, QThread::currentThread(), midistandin::onReceiveThread()});
        // Splits the packet into whole 3-byte messages: 7 bytes give messages at 0 and 3, and the
        // last byte stays only in the packet log.
        for (qsizetype at = 0; at + 3 <= bytes.size(); at += 3) {
            const QByteArray m = bytes.mid(at, 3);
            receivedMessages_ << m;
            const int status = static_cast<quint8>(m[0]);
            const int controller = static_cast<quint8>(m[1]);
            const int value = static_cast<quint8>(m[2]);
            // Parameters are tried first; the commands below are reached only with controllers
            // outside the channel 15 range.
            if (int* p = slot(status, controller)) {
                *p = value & 0x7F;
            } else if (status == 0xBF && value == 0 && controller == 0x7E) {
                ++readRequests_;
                // Several read requests in one packet are each counted but get a single answer.
                if (answering_) {
                    answerNow = answerDelayMs_ <= 0;
                    delay = answerDelayMs_;
                }
            } else if (status == 0xBF && value == 0 && controller == 0x7D) {
                ++stores_;
            } else if (status == 0xBF && value == 0 && controller == 0x7F) {
                ++factoryResets_;
                std::copy(std::begin(factory15_), std::end(factory15_), channel15_);
                std::copy(std::begin(factory14_), std::end(factory14_), channel14_);
            }
        }
    }
    if (answerNow) {
        // From the read callback: the stand-in only queues the answer.
        sendDump();
    } else if (delay > 0) {
        // Queued so that the timer starts on this object's thread, whose event loop must run for
        // it to fire.
        QMetaObject::invokeMethod(
            this, [this, delay] { QTimer::singleShot(delay, this, [this] { sendDump(); }); },
            Qt::QueuedConnection);
    }
    // Emitted later on the object's own thread, when the values and counters from this packet are
    // already in place. The lambda holds its own copy of the bytes.
    QMetaObject::invokeMethod(
        this, [this, bytes] { emit packetReceived(bytes); }, Qt::QueuedConnection);
}
