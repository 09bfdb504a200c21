/*
 * Turns journal text into a Journal and back, reading with simdjson's on-demand parser. The
 * whole-document readers meet in decodeDocument, which walks the top-level members once, keeps
 * what it cannot type as raw text, and judges version, trades and plans after the walk.
 * JournalRowReader takes trades one by one through addTrade, decodes them in batches on up to two
 * threads, and in finish has decodeDocument read the rest around them. Writing goes through
 * appendJournalImpl for a journal and encodeOne for a single record, and puts the kept raw texts
 * back. Text handed to the parser needs readable padding after its end.
 */
#include "model/json_codec.h"
#include "model/journal_rows.h"

#include "model/journal_ops.h"
#include "model/json_records.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace qm {
using namespace json_detail;
namespace {

// Journal-level field indexes, for validation.
constexpr int kAccountField = 0;
// These positions must match the order of Table<Journal>::fields, which the results of findField
// and the bits of `rawKnown` follow too.
constexpr int kAccountsField = 1;
constexpr int kPlansField = 3;
constexpr int kTradesField = 4;

// A list of records read element by element: an element that is not an object is left out (and
// noted) instead of turning the whole list into a value of the wrong type, which would hide every
// record in it.
template <class Item>
Outcome decodeRecordList(std::vector<Item>& out, Value& v, std::string_view list,
                         std::vector<DroppedElement>& dropped, Ctx& ctx)
{
    constexpr std::size_t kExcerpt = 40;
    od::array arr;
    if (auto e = v.get_array().get(arr)) {
        return ctx.fail(e);
    }
    out.clear();
    std::erase_if(dropped,
                  [&](const DroppedElement& d) { return d.list == list; }); // a later duplicate key wins
    // Counts left-out elements as well, so a note gives the position in the stored list: for [{},
    // 5, {}] it names index 1, while `out` gets two records.
    std::size_t index = 0;
    for (auto element : arr) {
        Value item;
        od::json_type type;
        if (auto e = element.get(item)) {
            return ctx.fail(e);
        }
        if (!typeOf(item, type, ctx)) {
            return Outcome::Fail;
        }
        if (type != od::json_type::object) {
            std::string text;
            if (!copyRaw(item, text, ctx)) {
                return Outcome::Fail;
            }
            // The limit is in bytes. If a three-byte character fills bytes 39 to 41, byte 40 is a
            // continuation byte, so the cut moves back to 39 and the whole character goes.
            if (text.size() > kExcerpt) {
                std::size_t cut = kExcerpt;
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
                    --cut; // never inside a UTF-8 sequence
                }
                text.resize(cut);
                text += "...";
            }
            dropped.push_back({std::string(list), index++, std::move(text)});
            continue;
        }
        Item decoded{};
        std::string raw;
        // An object always decodes as a record: fields of a wrong type are kept inside it.
        if (decodeValue(decoded, item, raw, ctx) != Outcome::Ok) {
            return Outcome::Fail;
        }
        out.push_back(std::move(decoded));
        ++index;
    }
    out.shrink_to_fit();
    return Outcome::Ok;
}

std::string describe(error_code e)
{
    switch (e) {
    case simdjson::DEPTH_ERROR:
        return "the document is nested too deeply";
    case simdjson::CAPACITY:
        return "the document is too large";
    case simdjson::UTF8_ERROR:
        return "the document is not valid UTF-8 text";
    case simdjson::EMPTY:
        return "the document is empty";
    default:
        return std::string("the document is not valid JSON (") + simdjson::error_message(e) + ")";
    }
}

// The trades decoded apart for a document read around an empty `trades` list (JournalRowReader):
// they take the place of the list that opens at `at`.
struct RowJoin {
    // Compared by address, so it must point into the very buffer that is being parsed.
    const char* at = nullptr;
    std::vector<TradePtr>* rows = nullptr;
    int tradesKeys = 0; // `trades` members met in the document
    bool placed = false;
};

// On failure `error` is set and `journal` stays empty, though `dropped` may already hold notes
// from lists read before the failure.
DecodedJournal decodeDocument(simdjson::padded_string_view padded, RowJoin* join = nullptr)
{
    DecodedJournal result;
    // Small documents reuse one parser per thread; a large one gets a parser of its own whose
    // buffers (several times the document's size) are released as soon as it is read.
    constexpr std::size_t kReusedCapacity = 8 << 20;
    thread_local od::parser reused;
    od::parser own;
    od::parser& parser = padded.size() <= kReusedCapacity ? reused : own;
    // The thread's parser is sized for the full 8 MiB at once, so a 3 MB document followed by a 5
    // MB one needs a single allocation. A larger document's own parser gets exactly that
    // document's size.
    if (padded.size() > parser.capacity() || parser.max_depth() != kParserDepth) {
        const std::size_t capacity = &parser == &reused ? kReusedCapacity : padded.size();
        if (auto e = parser.allocate(capacity, kParserDepth)) {
            result.error = describe(e);
            return result;
        }
    }
    od::document doc;
    // This step only indexes the text. Malformed content inside may show up later, when the walk
    // reaches it, which is why the steps below check for errors as well.
    if (auto e = parser.iterate(padded).get(doc)) {
        result.error = describe(e);
        return result;
    }
    od::json_type type;
    if (auto e = doc.type().get(type)) {
        result.error = describe(e);
        return result;
    }
    if (type != od::json_type::object) {
        result.error = "the document is not a JSON object";
        return result;
    }
    od::object obj;
    if (auto e = doc.get_object().get(obj)) {
        result.error = describe(e);
        return result;
    }

    Journal journal;
    Ctx ctx;
    // Members may come in any order, so these flags are gathered during the walk and judged after
    // it.
    bool sawVersion = false;
    bool versionOk = false;
    bool sawAccount = false;
    bool tradesOk = false;
    bool plansOk = false;
    std::size_t expected = 0;
    for (auto fieldResult : obj) {
        od::field f;
        std::string_view key;
        if (auto e = std::move(fieldResult).get(f)) {
            result.error = describe(e);
            return result;
        }
        if (auto e = f.unescaped_key().get(key)) {
            result.error = describe(e);
            return result;
        }
        Value value = f.value();
        if (key == "version") {
            sawVersion = true;
            double version = 0;
            od::json_type vt;
            if (auto e = value.type().get(vt)) {
                result.error = describe(e);
                return result;
            }
            // Both 3 and 3.0 pass, while the string "3" does not. With a repeated `version` the
            // last one decides.
            versionOk = vt == od::json_type::number && value.get_double().get(version) == simdjson::SUCCESS &&
                        version == 3;
            if (!versionOk) {
                std::string raw;
                if (!copyRaw(value, raw, ctx)) {
                    result.error = describe(ctx.error);
                    return result;
                }
            }
            continue;
        }
        const int index = findField<Journal>(key, expected);
        std::string raw;
        if (index < 0) {
            if (!copyRaw(value, raw, ctx)) {
                result.error = describe(ctx.error);
                return result;
            }
            // A key outside the table is kept with its raw text, so that the writer can put it
            // back.
            journal.kept.extras.push_back({std::string(key), std::move(raw)});
            continue;
        }
        // The writer follows the table's order, so the next key is most likely the field after
        // this one. The lookup gets that position as a hint.
        expected = static_cast<std::size_t>(index) + 1;
        od::json_type fieldType;
        if (auto e = value.type().get(fieldType)) {
            result.error = describe(e);
            return result;
        }
        // A value of another type goes to the field's own table decoder, which can report it as
        // wrong and have its text kept.
        const bool recordList =
            (index == kTradesField || index == kAccountsField) && fieldType == od::json_type::array;
        bool joinHere = false;
        if (join != nullptr && index == kTradesField) {
            ++join->tradesKeys;
            // The address of the opening bracket tells the list at the join from another `trades`
            // list in the same document. It is taken before decoding moves past the bracket.
            joinHere = recordList && value.raw_json_token().data() == join->at;
        }
        const Outcome o =
            !recordList
                ? Table<Journal>::fields[static_cast<std::size_t>(index)].decode(journal, value, raw, ctx)
            : index == kTradesField
                ? decodeRecordList(journal.trades, value, "trades", result.dropped, ctx)
                : decodeRecordList(journal.accounts, value, "accounts", result.dropped, ctx);
        if (o == Outcome::Fail) {
            result.error = describe(ctx.error);
            return result;
        }
        // The rows move in only when the list at the join was read and gave no records. Otherwise
        // `placed` stays false and finish gives up.
        if (joinHere && o == Outcome::Ok && journal.trades.empty()) {
            journal.trades = std::move(*join->rows);
            join->placed = true;
        }
        bool isArray = false;
        if (o == Outcome::Wrong) {
            // The bit tells the writer that the extras hold this known field's text. For "trades":
            // "x" that is bit 4, with the text "x" kept, quotes included.
            journal.kept.rawKnown |= std::uint64_t{1} << index;
            // A list that does not fit its field's type is still a list. A non-empty `plans` array
            // of that kind therefore counts as having a plan, and its text is kept whole.
            isArray = !raw.empty() && raw.front() == '[';
            if (index == kPlansField) {
                plansOk = isArray && raw != "[]";
            }
            journal.kept.extras.push_back({std::string(key), std::move(raw)});
        } else {
            isArray = true;
            if (index == kPlansField) {
                plansOk = !journal.plans.empty();
            }
        }
        if (index == kTradesField) {
            tradesOk = isArray;
        }
        if (index == kAccountField) {
            sawAccount = true;
        }
    }
    orderKept<Journal>(journal.kept);
    // The parser's position is at the document's end only after the walk, so text that follows the
    // closing brace can be noticed only now.
    if (!atEnd(doc)) {
        result.error = "the document has text after its end";
        return result;
    }
    if (!sawVersion) {
        result.error = "the document has no journal version";
        return result;
    }
    if (!versionOk) {
        result.error = "the journal version is not 3";
        return result;
    }
    if (!tradesOk) {
        result.error = "the document has no trades list";
        return result;
    }
    if (!plansOk) {
        result.error = "the document has no trading plan";
        return result;
    }
    // Unlike the version, trades and plans, a missing account is filled in and does not refuse the
    // document.
    if (!sawAccount) {
        journal.account = defaultAccount();
    }
    result.journal = std::move(journal);
    return result;
}

void appendJournalImpl(std::string& out, const Journal& journal, JsonStyle style, int depth,
                       std::size_t* tradesInsertAt)
{
    JsonWriter w(out, style, depth);
    w.beginObject();
    w.key("version").value(3);
    const auto& fields = Table<Journal>::fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field<Journal>& f = fields[i];
        if ((journal.kept.rawKnown >> i) & 1U) {
            // The raw text goes back only while the typed field still has its default value. Once
            // the field has been changed, the typed value is written and the old text is left out.
            if (f.isDefault(journal)) {
                if (const std::string* raw = keptRawOf(journal, f.name)) {
                    w.key(f.name).raw(*raw);
                    continue;
                }
            }
        }
        if (!f.present(journal)) {
            continue;
        }
        w.key(f.name);
        if (tradesInsertAt != nullptr && static_cast<int>(i) == kTradesField) {
            // The offset is taken between the two brackets, so the text before it ends with '['
            // and the rest begins with ']', as JournalRowReader::finish demands.
            w.beginArray();
            *tradesInsertAt = out.size();
            w.endArray();
            continue;
        }
        f.encode(journal, w);
    }
    for (const RawField& extra : journal.kept.extras) {
        // `version` is already written, and known fields were settled in the loop above.
        // decodeDocument sets a bit for each known field it keeps raw, so with no bit set the
        // lookup can be skipped.
        if (extra.key == "version" || (journal.kept.rawKnown != 0 && findField<Journal>(extra.key, 0) >= 0)) {
            continue;
        }
        w.key(extra.key).raw(extra.json);
    }
    w.endObject();
}

template <class Rec> std::string encodeOne(const Rec& rec, JsonStyle style)
{
    if (style == JsonStyle::Compact) {
        // Written into a buffer kept by the thread, then copied once at its exact size: no
        // growing of the result and no spare capacity kept with a cached text.
        thread_local std::string scratch;
        thread_local bool busy = false;
        // If encoding a record leads back here on the same thread, the inner call uses a string of
        // its own and leaves the outer text alone.
        if (busy) {
            std::string own;
            TextSink out(own, 0);
            encodeCompact(rec, out);
            out.trim();
            return own;
        }
        // The destructor clears the flag even when encoding throws; otherwise the thread would
        // never use its buffer again.
        struct Hold {
            Hold() { busy = true; }
            ~Hold()
            {
                busy = false;
                if (scratch.size() > (std::size_t{1} << 20)) {
                    scratch = std::string(); // one huge record does not pin its buffer for good
                }
            }
        } hold;
        TextSink out(scratch, 0);
        encodeCompact(rec, out);
        // The result is built before `hold` is destroyed, so the buffer cannot be released before
        // it is copied.
        return std::string(out.text());
    }
    std::string out;
    JsonWriter w(out, style);
    encodeRecord(rec, w);
    return out;
}

DecodedJournal decodeDocument(std::string_view text)
{
    // A view promises no readable bytes after its end, which the parser needs, so the text is
    // copied into a padded buffer.
    const simdjson::padded_string padded(text);
    return decodeDocument(simdjson::padded_string_view(padded));
}

DecodedJournal normalised(DecodedJournal result, Instant now)
{
    // A failed decode passes through unchanged, with its error.
    if (result.journal) {
        NormaliseResult n = normaliseJournal(std::move(*result.journal), now);
        result.journal = std::move(n.journal);
        result.preMigration = std::move(n.preMigration);
    }
    return result;
}

} // namespace

namespace {

// Decodes trade texts one at a time, each with the parser and shared texts of one thread.
class TradeTextDecoder
{
public:
    // `readable` bytes may be read from `json.data()`: with room for the parser's padding the text
    // is read where it lies, else it is copied first.
    bool decode(std::string_view json, std::size_t readable, std::vector<TradePtr>& out)
    {
        // The parser starts with room for at least 64 KiB and grows only for a larger trade, so
        // most calls allocate nothing here.
        if (json.size() > parser_.capacity() || parser_.max_depth() != kParserDepth) {
            if (parser_.allocate(std::max<std::size_t>(json.size(), 64 << 10), kParserDepth)) {
                return false;
            }
        }
        if (readable < json.size() + simdjson::SIMDJSON_PADDING) {
            if (buffer_.capacity() < json.size() + simdjson::SIMDJSON_PADDING) {
                buffer_.reserve(json.size() + simdjson::SIMDJSON_PADDING);
            }
            // The room was reserved beforehand, so the padding fits behind the copied text and the
            // whole capacity counts as readable.
            buffer_.assign(json);
            json = buffer_;
            readable = buffer_.capacity();
        }
        od::document doc;
        od::json_type type;
        Value value;
        if (parser_.iterate(simdjson::padded_string_view(json.data(), json.size(), readable)).get(doc) ||
            doc.type().get(type) || type != od::json_type::object || doc.get_value().get(value)) {
            return false;
        }
        // As an element of the whole document's list: an object always decodes as a record.
        auto trade = std::make_shared<Trade>();
        std::string raw;
        // The end check refuses a text that holds more than one value, such as {},{}, which would
        // otherwise lose its second trade.
        if (decodeRecord(*trade, value, raw, ctx_) != Outcome::Ok || !atEnd(doc)) {
            return false;
        }
        out.push_back(std::move(trade));
        return true;
    }

private:
    // Each call overwrites the parser and may overwrite the buffer, so one decoder must not serve
    // two threads at once.
    od::parser parser_;
    std::string buffer_;
    Ctx ctx_;
};

} // namespace

// Trade texts are gathered in batches, which the reading thread and one helper thread take in
// turn from a short queue and decode, each with its own parser: on two cores a long journal loads
// in little more than half the time. The batches' buffers are used over and over.
struct JournalRowReader::State {
    // A batch is handed over once its text reaches this size, so it can exceed it by part of its
    // last trade.
    static constexpr std::size_t kBatchBytes = 256 << 10;
    static constexpr std::size_t kQueued = 4; // batches waiting, beyond which the reader decodes too
    // The reader decodes the first full batch itself and the second one starts the helper, so a
    // short journal never pays for a thread.
    static constexpr std::size_t kHelperFrom = 2; // batches from which the helper thread starts

    struct Batch {
        std::string text;
        std::vector<std::size_t> ends; // where each trade's text ends in `text`
        std::vector<TradePtr> trades;
    };

    TradeTextDecoder own;
    TradeTextDecoder helper;
    // Batches are held by pointer because `queued` refers to them while this vector grows.
    std::vector<std::unique_ptr<Batch>> batches; // in order
    std::unique_ptr<Batch> filling;
    std::vector<std::string> spare; // buffers of decoded batches
    // Guards `queued`, `spare` and `closing`, which both threads use. `batches`, `filling` and
    // `noHelper` belong to the reading thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Batch*> queued;
    bool closing = false;
    bool noHelper = false;
    // Set by whichever thread meets a bad trade. The relaxed reads only save work; the reading
    // that counts comes in finish, after the helper has been joined.
    std::atomic<bool> gaveUp{false};
    std::thread thread;

    // Joins the helper before any member is destroyed, also when finish was never called. A
    // std::thread destroyed while joinable ends the program.
    ~State() { close(); }

    void decode(TradeTextDecoder& decoder, Batch& batch)
    {
        std::size_t begin = 0;
        batch.trades.reserve(batch.ends.size());
        for (const std::size_t end : batch.ends) {
            if (gaveUp.load(std::memory_order_relaxed)) {
                break;
            }
            // The text is read in place: the batch's capacity from `begin` onwards is what may be
            // read, and add() keeps room for the padding after the last trade.
            if (!decoder.decode(std::string_view(batch.text).substr(begin, end - begin),
                                batch.text.capacity() - begin, batch.trades)) {
                gaveUp = true;
                break;
            }
            begin = end;
        }
        std::lock_guard lock(mutex);
        // Clearing keeps the capacity, so the buffer can serve a later batch. The decoded trades
        // stay in the batch until finish gathers them.
        batch.text.clear();
        spare.push_back(std::move(batch.text));
        batch.text = std::string();
        batch.ends = {};
    }

    void helperLoop()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // Closing does not cut the work short, since the loop returns only when the queue is
            // empty too.
            wake.wait(lock, [&] { return closing || !queued.empty(); });
            if (queued.empty()) {
                return;
            }
            Batch* batch = queued.front();
            queued.pop_front();
            // Decoding runs without the lock, so the reader can go on queueing batches meanwhile.
            lock.unlock();
            decode(helper, *batch);
            lock.lock();
        }
    }

    // Hands the batch being filled to the queue; the reader takes the oldest one itself while
    // the queue is long (the helper is behind) and, when `all`, until the queue is empty.
    void submit(bool all)
    {
        std::unique_lock lock(mutex);
        if (filling) {
            queued.push_back(filling.get());
            batches.push_back(std::move(filling));
            wake.notify_one();
        }
        if (!thread.joinable() && !noHelper && batches.size() >= kHelperFrom && !all) {
            try {
                thread = std::thread([this] { helperLoop(); });
            } catch (const std::system_error&) {
                noHelper = true; // no thread to be had: the reader decodes every batch itself
            }
        }
        // With a helper, four batches may wait and a fifth makes the reader decode the oldest.
        // Without one, nothing waits. With `all` the queue is drained, though the helper may still
        // be busy with a batch it took, which close() waits for.
        const std::size_t keep = all ? 0 : thread.joinable() ? kQueued : 0;
        while (queued.size() > keep) {
            Batch* batch = queued.front();
            queued.pop_front();
            lock.unlock();
            decode(own, *batch);
            lock.lock();
        }
    }

    void add(std::string_view json)
    {
        if (!filling) {
            filling = std::make_unique<Batch>();
            std::lock_guard lock(mutex);
            if (!spare.empty()) {
                filling->text = std::move(spare.back());
                spare.pop_back();
            }
        }
        Batch& batch = *filling;
        // Keeps room for the padding behind the last text. A first trade of 1,000 bytes reserves
        // 262,144 bytes plus padding, one of 300,000 bytes reserves 600,000 plus padding. The
        // buffer may move, which is harmless because `ends` holds offsets.
        if (batch.text.capacity() < batch.text.size() + json.size() + simdjson::SIMDJSON_PADDING) {
            batch.text.reserve(std::max(kBatchBytes, 2 * (batch.text.size() + json.size())) +
                               simdjson::SIMDJSON_PADDING);
        }
        batch.text += json;
        // Trades of 10 and 15 bytes give the ends 10 and 25, and each text begins where the one
        // before it ends.
        batch.ends.push_back(batch.text.size());
        if (batch.text.size() >= kBatchBytes) {
            submit(false);
        }
    }

    void close()
    {
        {
            std::lock_guard lock(mutex);
            // Set under the lock, so the helper cannot miss it between testing its condition and
            // going to sleep. A second call, from the destructor after finish, finds no thread
            // left to join.
            closing = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }
};

JournalRowReader::JournalRowReader() : state_(std::make_unique<State>()) {}

JournalRowReader::~JournalRowReader() = default;

void JournalRowReader::addTrade(std::string_view json)
{
    // Once the reader has given up, finish returns nothing, so further texts are not even copied.
    if (!state_->gaveUp.load(std::memory_order_relaxed)) {
        state_->add(json);
    }
}

std::optional<DecodedJournal> JournalRowReader::finish(std::string_view head, std::string_view tail)
{
    State& s = *state_;
    // The order matters: the last batch is queued and the queue drained, then the helper is
    // joined. Only after that may the flag and the batches' trades be read without the lock.
    s.submit(true);
    s.close();
    if (s.gaveUp || head.empty() || head.back() != '[' || !tail.starts_with(']')) {
        return std::nullopt;
    }
    std::size_t count = 0;
    for (const auto& batch : s.batches) {
        count += batch->trades.size();
    }
    std::vector<TradePtr> trades;
    trades.reserve(count);
    // Batches lie in the order they were filled, whichever thread decoded them, so the trades keep
    // the order in which they were handed over.
    for (const auto& batch : s.batches) {
        std::move(batch->trades.begin(), batch->trades.end(), std::back_inserter(trades));
    }
    s.batches.clear();
    s.spare.clear();
    std::string frame;
    // Reserved before appending, which leaves the padding readable behind the text.
    frame.reserve(head.size() + tail.size() + simdjson::SIMDJSON_PADDING);
    frame += head;
    frame += tail;
    // Points at the '[' that ends the head. For the head {"trades":[ of 11 bytes that is offset
    // 10. The frame must not change from here until it is decoded.
    RowJoin join{frame.data() + head.size() - 1, &trades};
    DecodedJournal decoded =
        decodeDocument(simdjson::padded_string_view(frame.data(), frame.size(), frame.capacity()), &join);
    // Anything but the one list at the join (a second `trades` member, a list elsewhere) and the
    // reader's way is not the whole text's: that text decides.
    if (!decoded.journal || !join.placed || join.tradesKeys != 1) {
        s.gaveUp = true;
        return std::nullopt;
    }
    return decoded;
}

DecodedJournal normaliseDecoded(DecodedJournal decoded, Instant now)
{
    return normalised(std::move(decoded), now);
}

std::string describeDropped(const std::vector<DroppedElement>& dropped)
{
    std::string out;
    // Two notes read like "trades[1] (5), accounts[0] (null)"; an empty list gives an empty text.
    for (const DroppedElement& d : dropped) {
        if (!out.empty()) {
            out += ", ";
        }
        out += d.list + "[" + std::to_string(d.index) + "] (" + d.excerpt + ")";
    }
    return out;
}

DecodedJournal decodeJournalRaw(std::string_view jsonText)
{
    return decodeDocument(jsonText);
}

DecodedJournal decodeOwnedJournal(std::string&& jsonText, Instant now)
{
    // Growing the caller's own string gives the parser its padding, and no copy is made when the
    // spare capacity is already there. The string keeps its content.
    if (jsonText.capacity() < jsonText.size() + simdjson::SIMDJSON_PADDING) {
        jsonText.reserve(jsonText.size() + simdjson::SIMDJSON_PADDING);
    }
    return normalised(
        decodeDocument(simdjson::padded_string_view(jsonText.data(), jsonText.size(), jsonText.capacity())),
        now);
}

DecodedJournal decodeJournalWithin(std::string_view jsonText, std::size_t readable, Instant now)
{
    // `readable` counts from the start of the text. With too little room after it, the copying
    // reader takes over.
    if (readable < jsonText.size() + simdjson::SIMDJSON_PADDING) {
        return decodeJournal(jsonText, now);
    }
    return normalised(
        decodeDocument(simdjson::padded_string_view(jsonText.data(), jsonText.size(), readable)), now);
}

DecodedJournal decodeJournal(std::string_view jsonText, Instant now)
{
    return normalised(decodeDocument(jsonText), now);
}

void appendJournal(std::string& out, const Journal& journal, JsonStyle style, int depth)
{
    appendJournalImpl(out, journal, style, depth, nullptr);
}

std::string encodeJournal(const Journal& journal, JsonStyle style, int depth)
{
    std::string out;
    // An estimate that saves repeated growing: 1,000 trades reserve 4,104,192 bytes. A longer text
    // still grows as needed.
    out.reserve(journal.trades.size() * 4096 + 8192);
    appendJournalImpl(out, journal, style, depth, nullptr);
    return out;
}

CompactFrame encodeJournalFrame(const Journal& journal)
{
    std::string text;
    // If `trades` is left out or written from kept raw text, this stays 0. The head is then empty,
    // which JournalRowReader::finish refuses.
    std::size_t at = 0;
    appendJournalImpl(text, journal, JsonStyle::Compact, 0, &at);
    CompactFrame frame;
    frame.head = text.substr(0, at);
    frame.tail = text.substr(at);
    return frame;
}

const std::string& compactTradeJson(const Trade& trade)
{
    if (const std::string* cached = trade.json.get()) {
        return *cached;
    }
    // The text is encoded on first use and held in the trade's cache, where the returned reference
    // leads.
    return *trade.json.store(encodeOne(trade, JsonStyle::Compact));
}

std::string_view compactTradeJsonOnce(const Trade& trade, std::string& scratch)
{
    if (const std::string* cached = trade.json.get()) {
        return *cached;
    }
    // Nothing is cached here. The view leads into `scratch`, or into the trade's cache when that
    // was filled, so it must be used before either changes.
    TextSink out(scratch, 0);
    encodeCompact(trade, out);
    return out.text();
}

bool isKnownAccountField(std::string_view key)
{
    // mergedOver uses this to keep a known field's raw text from being carried over as if it were
    // an unknown one.
    return findField<Account>(key, 0) >= 0;
}

std::string encodeTrade(const Trade& trade, JsonStyle style)
{
    return encodeOne(trade, style);
}
std::string encodeAccount(const Account& account, JsonStyle style)
{
    return encodeOne(account, style);
}
std::string encodePlan(const Plan& plan, JsonStyle style)
{
    return encodeOne(plan, style);
}
std::string encodeSettings(const Settings& settings, JsonStyle style)
{
    return encodeOne(settings, style);
}

bool operator==(const Journal& a, const Journal& b)
{
    if (a.trades.size() != b.trades.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.trades.size(); ++i) {
        // Journals share trade records, so equal pointers settle most pairs of related journals at
        // once, and only differing ones are compared by content.
        if (a.trades[i] != b.trades[i] && !(*a.trades[i] == *b.trades[i])) {
            return false;
        }
    }
    return a.account == b.account && a.accounts == b.accounts && a.activeAccountId == b.activeAccountId &&
           a.plans == b.plans && a.settings == b.settings && a.playbooks == b.playbooks &&
           a.tradeTemplates == b.tradeTemplates && a.instrumentAssumptions == b.instrumentAssumptions &&
           a.disciplineReviews == b.disciplineReviews && a.kept == b.kept;
}

} // namespace qm
