#include "midifile/qmidievent.h"
#include "midifile/qmidievent_p.h"

#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

// Under the address sanitizer every event is a heap allocation of its own,
// so that the sanitizer sees each one.
#if defined(__SANITIZE_ADDRESS__)
#define QMIDIEVENT_PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QMIDIEVENT_PLAIN_ALLOCATION 1
#endif
#endif

#ifndef QMIDIEVENT_PLAIN_ALLOCATION
namespace {

// Blocks of one size, mapped at an address that is a multiple of the size,
// so an event finds its block by masking its address. Each block keeps its
// own free slots and count of live events; a block whose events are all
// deleted is given back, except the last one that has room, which stays for
// the next event. A block is one huge page where the system offers them (a
// load then takes one page fault per block instead of 512); elsewhere, pages
// of a block that no event has touched take no memory.
constexpr std::size_t kBlockSize = 2 * 1024 * 1024;
constexpr std::size_t kSlotSize = sizeof(QMidiEvent);
static_assert(kSlotSize % alignof(QMidiEvent) == 0, "slots keep the event's alignment");

struct FreeSlot {
    FreeSlot* next;
};

struct Block {
    Block* previous; // in the list of blocks with room
    Block* next;
    FreeSlot* freeSlots;
    std::size_t carved; // slots handed out at least once
    std::size_t live;
    bool listed;
};

constexpr std::size_t kFirstSlot = (sizeof(Block) + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);
constexpr std::size_t kSlotsPerBlock = (kBlockSize - kFirstSlot) / kSlotSize;

// A block-sized mapping at a multiple of the block size: twice the size is
// mapped, and what lies before and after the aligned block is unmapped.
Block* mapBlock() {
    void* mapped =
        mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBlockSize - 1) & ~std::uintptr_t(kBlockSize - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = start + 2 * kBlockSize;
    if (end > aligned + kBlockSize)
        munmap(reinterpret_cast<void*>(aligned + kBlockSize), end - aligned - kBlockSize);
    // Only advice: without huge pages the block stays in small ones.
    madvise(reinterpret_cast<void*>(aligned), kBlockSize, MADV_HUGEPAGE);
    return reinterpret_cast<Block*>(aligned);
}

struct Pool {
    std::mutex mutex;
    std::size_t mappedBytes = 0;
    Block* withRoom = nullptr; // blocks that have a free or uncarved slot
    std::size_t withRoomCount = 0;

    void list(Block* block) {
        block->previous = nullptr;
        block->next = withRoom;
        if (withRoom)
            withRoom->previous = block;
        withRoom = block;
        block->listed = true;
        ++withRoomCount;
    }
    void unlist(Block* block) {
        if (block->previous)
            block->previous->next = block->next;
        else
            withRoom = block->next;
        if (block->next)
            block->next->previous = block->previous;
        block->listed = false;
        --withRoomCount;
    }

    void* allocate() {
        std::lock_guard<std::mutex> lock(mutex);
        Block* block = withRoom;
        if (!block) {
            block = mapBlock();
            if (!block)
                throw std::bad_alloc();
            mappedBytes += kBlockSize;
            block->freeSlots = nullptr;
            block->carved = 0;
            block->live = 0;
            list(block);
        }
        void* slot = nullptr;
        if (block->freeSlots) {
            slot = block->freeSlots;
            block->freeSlots = block->freeSlots->next;
        } else {
            slot = reinterpret_cast<char*>(block) + kFirstSlot + block->carved * kSlotSize;
            ++block->carved;
        }
        ++block->live;
        if (!block->freeSlots && block->carved == kSlotsPerBlock)
            unlist(block);
        return slot;
    }

    void release(void* pointer) {
        auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(pointer) &
                                               ~std::uintptr_t(kBlockSize - 1));
        std::lock_guard<std::mutex> lock(mutex);
        auto* slot = static_cast<FreeSlot*>(pointer);
        slot->next = block->freeSlots;
        block->freeSlots = slot;
        --block->live;
        if (!block->listed)
            list(block);
        if (block->live == 0 && withRoomCount > 1) {
            unlist(block);
            munmap(block, kBlockSize);
            mappedBytes -= kBlockSize;
        }
    }
};

// Made on first use and never destroyed, so that events deleted while the
// program exits still find it.
Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

} // namespace
#endif

std::size_t qmidiEventBlockBytes() {
#ifndef QMIDIEVENT_PLAIN_ALLOCATION
    Pool& events = pool();
    std::lock_guard<std::mutex> lock(events.mutex);
    return events.mappedBytes;
#else
    return 0;
#endif
}

void* QMidiEvent::operator new(std::size_t size) {
#ifndef QMIDIEVENT_PLAIN_ALLOCATION
    if (size == kSlotSize)
        return pool().allocate();
#endif
    return ::operator new(size);
}

void QMidiEvent::operator delete(void* pointer, std::size_t size) noexcept {
    Q_UNUSED(size); // where every event is an allocation of its own
    if (!pointer)
        return;
#ifndef QMIDIEVENT_PLAIN_ALLOCATION
    if (size == kSlotSize) {
        pool().release(pointer);
        return;
    }
#endif
    ::operator delete(pointer);
}

QMidiEvent::QMidiEvent()
    : voice(-1), note(-1), velocity(-1), amount(-1), number(-1), value(-1), numerator(-1),
      denominator(-1), tick(-1), type(Invalid), track(-1) {}

QMidiEvent::~QMidiEvent() = default;

int channelMessage(const QMidiEvent& event, ChannelMessageForm form, quint32* message) {
    // Status nibble, the members that hold the two data bytes, and the
    // length; a pitch wheel's 14-bit value is split into its two halves.
    quint32 status = 0;
    int first = 0;
    int second = 0;
    int length = 3;
    switch (event.type) {
    case QMidiEvent::NoteOn:
        status = 0x90;
        first = event.note;
        second = event.velocity;
        break;
    case QMidiEvent::NoteOff:
        status = 0x80;
        first = event.note;
        second = event.velocity;
        break;
    case QMidiEvent::KeyPressure:
        status = 0xA0;
        first = event.note;
        second = event.amount;
        break;
    case QMidiEvent::ChannelPressure:
        status = 0xD0;
        first = event.amount;
        length = 2;
        break;
    case QMidiEvent::ControlChange:
        status = 0xB0;
        first = event.number;
        second = event.value;
        break;
    case QMidiEvent::ProgramChange:
        status = 0xC0;
        first = event.number;
        length = 2;
        break;
    case QMidiEvent::PitchWheel:
        status = 0xE0;
        first = event.value & 0x7F;
        second = event.value >> 7;
        break;
    default:
        *message = 0;
        return 0;
    }
    if (form == ChannelMessageForm::Wire && (event.voice < 0 || event.voice > 15 || first < 0 ||
                                             first > 0x7F || second < 0 || second > 0x7F)) {
        *message = 0;
        return 0;
    }
    const bool file = form == ChannelMessageForm::File;
    const quint32 channel = quint32(event.voice) & (file ? 0x0Fu : 0xFFu);
    const quint32 dataMask = file ? 0x7Fu : 0xFFu;
    *message = ((status | channel) & 0xFFu) | (quint32(first) & dataMask) << 8 |
               (quint32(second) & dataMask) << 16;
    return length;
}

quint32 QMidiEvent::message() const {
    quint32 packed = 0;
    channelMessage(*this, ChannelMessageForm::Packed, &packed);
    return packed;
}

void QMidiEvent::setMessage(quint32 message) {
    const int status = int(message & 0xFFu);
    const int d1 = int((message >> 8) & 0xFFu);
    const int d2 = int((message >> 16) & 0xFFu);
    if (status < 0x80 || status >= 0xF0)
        return;
    voice = status & 0x0F;
    switch (status >> 4) {
    case 0x8:
        type = NoteOff;
        note = d1;
        velocity = d2;
        break;
    case 0x9:
        type = NoteOn;
        note = d1;
        velocity = d2;
        break;
    case 0xA:
        type = KeyPressure;
        note = d1;
        amount = d2;
        break;
    case 0xB:
        type = ControlChange;
        number = d1;
        value = d2;
        break;
    case 0xC:
        type = ProgramChange;
        number = d1;
        break;
    case 0xD:
        type = ChannelPressure;
        amount = d1;
        break;
    case 0xE:
        type = PitchWheel;
        value = d2 << 7 | d1;
        break;
    }
}

float QMidiEvent::tempo() const {
    if (type != Meta || number != 0x51 || data.size() < 3)
        return -1.0f;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 microseconds = quint32(bytes[0]) << 16 | quint32(bytes[1]) << 8 | bytes[2];
    if (microseconds == 0)
        return -1.0f;
    return float(60000000.0 / microseconds);
}
