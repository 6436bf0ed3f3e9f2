// Recording.cpp: the tape's file format, written as a run goes and read back whole.
//
// Sections, in file order:
//   encoding     varints, floats and the header's lines
//   recorder     the writing end, buffered and flushed once a second of frames
//   tape         reading a file back into events

#include "app/Recording.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BuildInfo.h"
#include "engine/core/Log.h"

// --- encoding ----------------------------------------------------------------------------

namespace {
// Load compares the first line of a file with this text exactly, so changing it makes every tape
// written before unreadable.
constexpr const char* kMagic = "carhop recording 1";
// A frame with nothing in it costs one record for a run of such frames: an idle minute is
// a few bytes.
constexpr std::uint64_t kFramesPerFlush = 60;

// Writes seven bits a byte, lowest group first, with the high bit set on every byte but the last.
// 300 becomes AC 02: the low seven bits are 2C, marked with 80, then 2 is left. Values below 128
// take one byte and a full 64-bit value takes ten.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. Without this, -1 would be a ten-byte varint. The right shift copies the
// sign, giving all ones for a negative value and zero otherwise.
std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// Undoes ZigZag: the lowest bit picks a mask of all ones or zero. For 3 the half is 1 and the mask
// is -1, and 1 ^ -1 gives -2.
std::int64_t UnZigZag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// Stores the exact bits, lowest byte first whatever the machine's byte order, so a float comes
// back unchanged. 1.0f is 3F800000 and is written 00 00 80 3F.
void PutFloat(std::string& out, float f) {
    const auto bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Reads what PutVarint and PutFloat wrote; every read fails softly at the end of the data.
class Reader {
public:
    explicit Reader(std::string_view data) : data(data) {}
    bool AtEnd() const { return at >= data.size(); }
    bool Byte(std::uint8_t& out) {
        if (AtEnd()) return false;
        out = static_cast<std::uint8_t>(data[at++]);
        return true;
    }
    // Accepts at most ten bytes (shifts 0 to 63). If the tenth still has its high bit set, the
    // read fails instead of shifting past the width of the type. After a failure, out may hold a
    // partial value and the position has moved.
    bool Varint(std::uint64_t& out) {
        out = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            out |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Float(float& out) {
        // The position never passes the size, so this subtraction cannot wrap. A short read fails
        // with both the position and out untouched.
        if (data.size() - at < 4) return false;
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[at + i])) << (8 * i);
        at += 4;
        out = std::bit_cast<float>(bits);
        return true;
    }
    bool Bytes(std::size_t n, std::string& out) {
        // Compares n with what is left rather than adding it to the position: n can come straight
        // from the file, and a huge one could make the sum wrap and pass the test.
        if (data.size() - at < n) return false;
        out.assign(data.substr(at, n));
        at += n;
        return true;
    }

private:
    std::string_view data;
    std::size_t at = 0;
};

// Builds key=value lines closed by an empty one, which is where Load stops reading the header. The
// two byte counts tell Load how to split the raw save data that follows. Load skips keys it does
// not know, but a new field needs its own branch there to be restored.
std::string HeaderText(const RecordingHeader& h) {
    std::string t = std::string(kMagic) + "\n";
    t +=
        fmt::format("build={}\nseed={}\nwindow={}x{}\nscene={}\noffline={}\nautoplay={}\n", h.build,
                    h.seed, h.width, h.height, h.scene, h.offline ? 1 : 0, h.autoplay ? 1 : 0);
    t += fmt::format("wander={}\nlevels={}\nquality={}\nsave={}\nsave-bytes={}\nwal-bytes={}\n\n",
                     h.wander ? 1 : 0, h.levels, h.quality, h.hadSave ? 1 : 0, h.save.size(),
                     h.saveWal.size());
    return t;
}
}  // namespace

// Load compares this whole string with the one in the header, so a tape plays only where both the
// version and the commit match.
std::string RecordingBuild() {
    return fmt::format("{} ({})", BuildInfo::Version(), BuildInfo::Commit());
}

std::string DefaultRecordingPath(const std::string& stateDir) {
    return (std::filesystem::path(stateDir) / "last-run.carhop-rec").string();
}

// --- recorder ----------------------------------------------------------------------------

std::unique_ptr<TapeRecorder> TapeRecorder::Create(const std::string& path,
                                                   const RecordingHeader& header,
                                                   std::string* error, std::size_t maxBytes) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. The error code keeps this call
    // from throwing; if the folder could not be made, the open below fails and reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    auto r = std::unique_ptr<TapeRecorder>(new TapeRecorder());
    r->path = path;
    r->maxBytes = maxBytes;
    r->file = std::fopen(path.c_str(), "wb");
    if (!r->file) {
        if (error) *error = fmt::format("cannot write {}: {}", path, std::strerror(errno));
        return nullptr;
    }
    // The save and its wal follow the header with no separator; their lengths are in the header.
    // Flushing at once puts the starting state in the file before any frame, and lets a write
    // error show here while the caller can still be told.
    r->buffer = HeaderText(header) + header.save + header.saveWal;
    r->Flush();
    if (std::ferror(r->file)) {
        if (error) *error = fmt::format("cannot write {}: {}", path, std::strerror(errno));
        // Dropping r runs the destructor, which closes the file.
        return nullptr;
    }
    return r;
}

TapeRecorder::~TapeRecorder() {
    // The file is null when Create could not open it. Otherwise the last flush writes the events
    // and frames gathered since the previous one.
    if (!file) return;
    Flush();
    std::fclose(file);
}

// Turns the frames counted since the last record into one Frames record. A count of zero writes
// nothing, which Load relies on: it takes a zero count as damage.
void TapeRecorder::FlushFrames() {
    if (pendingFrames == 0) return;
    buffer.push_back(static_cast<char>(TapeEvent::Frames));
    PutVarint(buffer, pendingFrames);
    pendingFrames = 0;
}

void TapeRecorder::Put(const TapeEvent& e) {
    if (full) return;
    // The finished frames must go in before the event, or it would replay too early. Three
    // EndFrame calls and then Release give Frames 3, Release.
    FlushFrames();
    // The kind is stored as one byte, so the enumerator values are part of the file format. The
    // fields written for each kind must match what Load reads, in the same order, as records carry
    // no length of their own.
    buffer.push_back(static_cast<char>(e.kind));
    switch (e.kind) {
        case TapeEvent::Pointer:
            buffer.push_back(static_cast<char>(e.phase));
            PutFloat(buffer, e.position.x);
            PutFloat(buffer, e.position.y);
            break;
        case TapeEvent::Key:
            buffer.push_back(static_cast<char>(e.key));
            break;
        case TapeEvent::Text:
            PutVarint(buffer, e.text.size());
            buffer += e.text;
            break;
        case TapeEvent::Pause:
            buffer.push_back(static_cast<char>(e.value ? 1 : 0));
            break;
        case TapeEvent::Size:
            PutVarint(buffer, static_cast<std::uint64_t>(e.width));
            PutVarint(buffer, static_cast<std::uint64_t>(e.height));
            break;
        case TapeEvent::Step:
            PutFloat(buffer, e.dt);
            break;
        case TapeEvent::Clock:
        case TapeEvent::Net:
            // The index counts up from the reader's side and is never negative, so it goes in
            // plain; the value is signed and goes through ZigZag.
            PutVarint(buffer, e.index);
            PutVarint(buffer, ZigZag(e.value));
            break;
        // These carry no fields, so the kind byte is the whole record. Frames records, with their
        // count, are written by FlushFrames and not through here.
        case TapeEvent::Release:
        case TapeEvent::Submit:
        case TapeEvent::Reminders:
        case TapeEvent::Bot:
        case TapeEvent::Frames:
            break;
    }
}

void TapeRecorder::Pointer(PointerPhase phase, glm::vec2 position) {
    TapeEvent e;
    e.kind = TapeEvent::Pointer;
    e.phase = phase;
    e.position = position;
    Put(e);
}

void TapeRecorder::Release() {
    TapeEvent e;
    e.kind = TapeEvent::Release;
    Put(e);
}

void TapeRecorder::Key(KeyCode key) {
    TapeEvent e;
    e.kind = TapeEvent::Key;
    e.key = key;
    Put(e);
}

void TapeRecorder::Text(const std::string& text) {
    TapeEvent e;
    e.kind = TapeEvent::Text;
    e.text = text;
    Put(e);
}

void TapeRecorder::Submit() {
    TapeEvent e;
    e.kind = TapeEvent::Submit;
    Put(e);
}

void TapeRecorder::Pause(bool paused) {
    TapeEvent e;
    e.kind = TapeEvent::Pause;
    e.value = paused ? 1 : 0;
    Put(e);
}

void TapeRecorder::Size(int width, int height) {
    // Can be called with the current size at any time; only a change makes a record.
    if (width == lastWidth && height == lastHeight) return;
    lastWidth = width;
    lastHeight = height;
    TapeEvent e;
    e.kind = TapeEvent::Size;
    e.width = width;
    e.height = height;
    Put(e);
}

void TapeRecorder::Step(float dt) {
    // Compares bits, not values, so a record is left out only if the float is exactly the same:
    // 0.0 and -0.0 differ, and a NaN equals itself. Steps of 0.016, 0.016 and 0.033 add a record
    // at the first, if it is new, and at the third.
    if (std::bit_cast<std::uint32_t>(dt) == std::bit_cast<std::uint32_t>(lastDt)) return;
    lastDt = dt;
    TapeEvent e;
    e.kind = TapeEvent::Step;
    e.dt = dt;
    Put(e);
}

void TapeRecorder::Clock(std::uint64_t readIndex, std::int64_t value) {
    TapeEvent e;
    e.kind = TapeEvent::Clock;
    e.index = readIndex;
    e.value = value;
    Put(e);
}

void TapeRecorder::Net(std::uint64_t readIndex, int value) {
    TapeEvent e;
    e.kind = TapeEvent::Net;
    e.index = readIndex;
    e.value = value;
    Put(e);
}

void TapeRecorder::Reminders() {
    TapeEvent e;
    e.kind = TapeEvent::Reminders;
    Put(e);
}

void TapeRecorder::Bot() {
    TapeEvent e;
    e.kind = TapeEvent::Bot;
    Put(e);
}

// Marks the end of a frame, so it has to come after that frame's events. An idle stretch costs two
// bytes per 60 frames, the kind and the count, since each flush closes the running count.
void TapeRecorder::EndFrame() {
    ++pendingFrames;
    if (++framesSinceFlush >= kFramesPerFlush) Flush();
}

void TapeRecorder::Flush() {
    if (!file) return;
    FlushFrames();
    framesSinceFlush = 0;
    if (buffer.empty()) return;
    // The buffer holds only whole records and is written or dropped as a unit, so the size limit
    // never cuts a record in half. Once full is set, nothing here clears it.
    if (!full && written + buffer.size() > maxBytes) {
        // A tape cut anywhere still replays up to its cut; the run goes on unrecorded.
        full = true;
        Log::Warning(
            fmt::format("Recording: {} reached {} MB; the rest of this run is not "
                        "recorded",
                        path, maxBytes >> 20));
        buffer.clear();
        return;
    }
    // After the limit, EndFrame still counts and FlushFrames still adds a record on each flush;
    // clearing it keeps the buffer from growing for the rest of the run.
    if (full) {
        buffer.clear();
        return;
    }
    written += std::fwrite(buffer.data(), 1, buffer.size(), file);
    // Hands the bytes to the system, so if the process dies, only what came after the last flush
    // is lost.
    std::fflush(file);
    buffer.clear();
}

// --- tape --------------------------------------------------------------------------------

std::unique_ptr<Tape> Tape::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Tape> {
        if (error) *error = fmt::format("--replay: {} {}", path, why);
        return nullptr;
    };
    std::error_code ec;
    // Opening a folder as a stream can succeed on some systems and fail only on reading, so it is
    // ruled out first to give a clear message.
    if (std::filesystem::is_directory(path, ec)) return fail("is a folder, expected a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string data = whole.str();

    // The header: lines up to the first empty one.
    auto tape = std::unique_ptr<Tape>(new Tape());
    RecordingHeader& h = tape->header;
    std::size_t at = 0;
    std::size_t saveBytes = 0, walBytes = 0;
    bool first = true;
    for (;;) {
        const std::size_t nl = data.find('\n', at);
        if (nl == std::string::npos) return fail("is not a recording (no header)");
        const std::string line = data.substr(at, nl - at);
        // Steps past the newline, so when the empty line ends the loop this is the offset of the
        // first save byte.
        at = nl + 1;
        if (first) {
            if (line != kMagic) return fail("is not a recording of this game");
            first = false;
            continue;
        }
        if (line.empty()) break;
        // Splits at the first '=', so a value may contain more of them.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return fail(fmt::format("has a bad header line '{}'", line));
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // The number parsers throw on text that is not a number or is out of range; the catch
        // turns that into a normal load error.
        try {
            if (key == "build")
                h.build = value;
            else if (key == "seed")
                h.seed = std::stoull(value);
            else if (key == "window") {
                const auto x = value.find('x');
                h.width = std::stoi(value.substr(0, x));
                h.height = std::stoi(value.substr(x + 1));
            } else if (key == "scene")
                h.scene = value;
            else if (key == "offline")
                h.offline = value == "1";
            else if (key == "autoplay")
                h.autoplay = value == "1";
            else if (key == "wander")
                h.wander = value == "1";
            else if (key == "levels")
                h.levels = std::stoi(value);
            else if (key == "quality")
                h.quality = value;
            else if (key == "save")
                h.hadSave = value == "1";
            else if (key == "save-bytes")
                saveBytes = std::stoull(value);
            else if (key == "wal-bytes")
                walBytes = std::stoull(value);
        } catch (const std::exception&) {
            return fail(fmt::format("has a bad header line '{}'", line));
        }
    }
    if (h.build != RecordingBuild())
        return fail(
            fmt::format("was recorded by carhop {}, not by this carhop {}; replay it "
                        "with the build that made it",
                        h.build, RecordingBuild()));
    if (h.width <= 0 || h.height <= 0) return fail("has no window size");

    // The reader only views data, which lives until the return. Bytes copies what it takes, so the
    // tape does not depend on this buffer.
    Reader r(std::string_view(data).substr(at));
    // A cut here is an error, unlike one among the events: without the full starting save there is
    // no state to replay from.
    if (!r.Bytes(saveBytes, h.save) || !r.Bytes(walBytes, h.saveWal))
        return fail("is cut short in its starting save");
    while (!r.AtEnd()) {
        std::uint8_t kind = 0;
        r.Byte(kind);
        TapeEvent e;
        e.kind = static_cast<TapeEvent::Kind>(kind);
        bool ok = true;
        std::uint64_t v = 0, w = 0;
        std::uint8_t b = 0;
        switch (e.kind) {
            case TapeEvent::Pointer:
                // The && chain stops at the first failed read, and the range test covers the phase
                // byte. The cast below runs either way, but a failed event is never added to the
                // tape.
                ok = r.Byte(b) && b <= static_cast<std::uint8_t>(PointerPhase::Up) &&
                     r.Float(e.position.x) && r.Float(e.position.y);
                e.phase = static_cast<PointerPhase>(b);
                break;
            case TapeEvent::Key:
                ok = r.Byte(b) && b == static_cast<std::uint8_t>(KeyCode::Escape);
                e.key = static_cast<KeyCode>(b);
                break;
            case TapeEvent::Text:
                // The length is checked before Bytes copies anything; 1048576 or more ends the
                // read.
                ok = r.Varint(v) && v < (1u << 20) && r.Bytes(static_cast<std::size_t>(v), e.text);
                break;
            case TapeEvent::Pause:
                ok = r.Byte(b);
                e.value = b ? 1 : 0;
                break;
            case TapeEvent::Size:
                // The upper limits also keep both casts to int in range.
                ok = r.Varint(v) && r.Varint(w) && v > 0 && w > 0 && v < 100000 && w < 100000;
                e.width = static_cast<int>(v);
                e.height = static_cast<int>(w);
                break;
            case TapeEvent::Step:
                // A NaN fails these comparisons, so it is refused along with negative and too
                // large steps.
                ok = r.Float(e.dt) && e.dt >= 0.0f && e.dt <= 1.0f;
                break;
            case TapeEvent::Clock:
            case TapeEvent::Net:
                ok = r.Varint(e.index) && r.Varint(v);
                e.value = UnZigZag(v);
                break;
            case TapeEvent::Frames:
                ok = r.Varint(e.index) && e.index > 0;
                tape->frames += e.index;
                break;
            case TapeEvent::Release:
            case TapeEvent::Submit:
            case TapeEvent::Reminders:
            case TapeEvent::Bot:
                break;
            default:
                // The length of an unknown record cannot be known, so nothing after it can be read
                // either.
                ok = false;
                break;
        }
        // A recording cut by a crash or a full disk plays up to its last whole record.
        if (!ok) break;
        tape->events.push_back(std::move(e));
    }
    // A tape with a complete header and save but no events is still returned.
    return tape;
}
