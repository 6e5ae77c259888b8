/*
 * Keeps INI text as a list of raw lines, each with its own ending, and re-parses a line whenever
 * it is inspected, so Text() joins them back byte for byte. Lookups find the first header whose
 * name matches without regard to ASCII case, then scan the lines up to the next header. Edits
 * overwrite only the value bytes of a key line, or insert new lines with the file's newline. The
 * free functions load the file on each call. Writers check names and values first, then run
 * EditFile, which holds the writers' FileLock across the read, the edit and the atomic rewrite.
 */
#include "platform/ini/IniFile.h"

#include <cstdint>
#include <functional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Utf8.h"

namespace orvantix::ini {
namespace {

using text::TrimBlanks;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t";

// Strips one pair only when there are at least two characters and both ends are quotes: "\"a\""
// gives a, a lone quote stays, and three quotes give one.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The line without its "\n" or "\r\n".
std::string_view Content(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

enum class LineKind { Other, Comment, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
    std::size_t valueStart = 0;  // where the raw value starts in the line, blanks skipped
};

// The name runs from after '[' to the first ']', or to the line's end when there is none, so "[
// Main ] x" and "[Main" both give Main; text after ']' is ignored.
ParsedLine ParseSectionLine(std::string_view trimmed) {
    const std::size_t close = trimmed.find(']');
    const std::size_t nameEnd = close == std::string_view::npos ? trimmed.size() : close;
    return {LineKind::Section, TrimBlanks(trimmed.substr(1, nameEnd - 1)), {}, 0};
}

// Kinds are tried in order (comment, section, key), so a line starting with ';' or '[' after
// blanks is never a key, even with '='. The split is at the first '=', so "a=b=c" gives name a and
// value b=c. Lines with no '=' or an empty name are Other.
ParsedLine ParseLine(std::string_view line) {
    const std::string_view content = Content(line);
    const std::string_view trimmed = TrimBlanks(content);
    if (trimmed.starts_with(';')) {
        return {LineKind::Comment, {}, {}, 0};
    }
    if (trimmed.starts_with('[')) {
        return ParseSectionLine(trimmed);
    }
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    const std::string_view name = TrimBlanks(content.substr(0, equals));
    if (name.empty()) {
        return {};
    }
    // valueStart indexes the untrimmed content, so Set can overwrite the value in place, keeping
    // the key and the blanks before it; for "key = " it equals the content's size, an empty range
    // at the end.
    const std::size_t rawValueStart = content.find_first_not_of(kBlanks, equals + 1);
    const std::size_t valueStart =
        rawValueStart == std::string_view::npos ? content.size() : rawValueStart;
    return {LineKind::Key, name, Unquote(TrimBlanks(content.substr(equals + 1))), valueStart};
}

bool IsSection(const std::string& line) {
    return ParseLine(line).kind == LineKind::Section;
}

struct SectionRange {
    std::size_t header = 0;
    std::size_t end = 0;  // the next section's header or the end of the file
};

// Gives lines.size() when no header follows, which serves as the end of the last section.
std::size_t NextSectionHeader(const std::vector<std::string>& lines, std::size_t from) {
    while (from < lines.size() && !IsSection(lines[from])) {
        ++from;
    }
    return from;
}

// Goes header to header and returns only the first match, so later sections with the same name are
// never seen by Find or Set. Lines before the first header belong to no section and are never
// searched.
std::optional<SectionRange> FindSection(const std::vector<std::string>& lines,
                                        std::string_view section) {
    for (std::size_t header = NextSectionHeader(lines, 0); header < lines.size();
         header = NextSectionHeader(lines, header + 1)) {
        if (text::EqualsIgnoreCase(ParseLine(lines[header]).name, section)) {
            return SectionRange{header, NextSectionHeader(lines, header + 1)};
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, SectionRange range,
                                   std::string_view key) {
    for (std::size_t index = range.header + 1; index < range.end; ++index) {
        const ParsedLine parsed = ParseLine(lines[index]);
        if (parsed.kind == LineKind::Key && text::EqualsIgnoreCase(parsed.name, key)) {
            return index;
        }
    }
    return std::nullopt;
}

// After the section's last line that says something, so that comments and blank lines
// leading into the next section stay with it.
std::size_t KeyInsertPosition(const std::vector<std::string>& lines, SectionRange range) {
    std::size_t position = range.header + 1;
    // Other lines count as saying something; only blanks and comments are passed over. With header
    // 0 followed by "a=1", "" and "; next", the position is 2, right after a=1. With none, the key
    // goes straight after the header.
    for (std::size_t index = range.header + 1; index < range.end; ++index) {
        if (ParseLine(lines[index]).kind != LineKind::Comment &&
            !TrimBlanks(Content(lines[index])).empty()) {
            position = index + 1;
        }
    }
    return position;
}

// Every line but the file's last carries its ending; an added line takes the file's own.
void InsertLine(std::vector<std::string>& lines, std::size_t index, std::string content,
                std::string_view newline) {
    // Only the file's last line can lack an ending, so this runs only when inserting after it.
    // Example: {"[s]"} with newline "\n" becomes "[s]\n" followed by "k=v\n". The new line always
    // carries an ending.
    if (index > 0 && !lines[index - 1].ends_with('\n')) {
        // A last line ending in '\r' reads without it already; "\n" keeps it reading the same.
        lines[index - 1] += lines[index - 1].ends_with('\r') ? std::string_view("\n") : newline;
    }
    content += newline;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(content));
}

// A linear, case-insensitive check that keeps the spelling of the first occurrence.
void AddUnique(std::vector<std::string>& names, std::string_view name) {
    for (const std::string& known : names) {
        if (text::EqualsIgnoreCase(known, name)) {
            return;
        }
    }
    names.emplace_back(name);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

// Keeps a written section parsing back as the same name: a ']' would end the header early and a
// line break would split it.
bool IsWritableSection(std::string_view section) {
    return !section.empty() && !HasLineBreak(section) && section.find(']') == section.npos;
}

// A key holding '=' would split at the wrong place, and one starting with ';' or '[' would read
// back as a comment or a section.
bool IsWritableKey(std::string_view key) {
    return !key.empty() && !HasLineBreak(key) && key.find('=') == key.npos &&
           !key.starts_with(';') && !key.starts_with('[');
}

// The reader trims blanks and strips one pair of enclosing quotes; a value that would lose
// something that way is written inside quotes so it reads back exactly.
std::string StoredValue(std::string_view value) {
    // " a" is stored as "\" a\"", and "\"a\"" as "\"\"a\"\"". The reader strips exactly that one
    // added pair, so both read back unchanged.
    if (TrimBlanks(value) != value || Unquote(value) != value) {
        return "\"" + std::string(value) + "\"";
    }
    return std::string(value);
}

bool IsWritable(std::string_view section, std::string_view key, std::string_view value) {
    return IsWritableSection(section) && IsWritableKey(key) && !HasLineBreak(value);
}

// The leading number of a value as GetPrivateProfileInt reads it; overlong numbers wrap, as
// they do there, instead of overflowing.
int ParseLeadingInt(std::string_view text) {
    // The sign is taken only before any "0x", and "-0x10" gives -16. Reading stops at the first
    // character whose DigitValue is not below the base, so "0x" alone gives 0. Blanks are not
    // skipped here; values from Find are already trimmed.
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    std::uint32_t base = 10;
    if (text.substr(pos).starts_with("0x") || text.substr(pos).starts_with("0X")) {
        base = 16;
        pos += 2;
    }
    std::uint32_t value = 0;
    for (; pos < text.size(); ++pos) {
        const std::uint32_t digit = text::DigitValue(text[pos]);
        if (digit >= base) {
            break;
        }
        // Unsigned arithmetic wraps modulo 2^32, and so does the negation below, so "4294967295"
        // and "-1" both end as 0xFFFFFFFF and give -1 after the cast.
        value = value * base + digit;
    }
    if (negative) {
        value = 0U - value;
    }
    return static_cast<std::int32_t>(value);
}

// Read-modify-write of one file under the writers' lock. `edit` returns false when it changed
// nothing, and then the file is left alone.
bool EditFile(const std::filesystem::path& file, const std::function<bool(IniDocument&)>& edit) {
    // The lock comes before the read so that no other writer using the lock can change the file
    // between this read and the rewrite. Whether it is held is not checked, so the edit runs
    // either way.
    fs::FileLock lock(file);
    const std::optional<std::string> text = fs::ReadFileForUpdate(file);
    // An existing file that cannot be read gives false rather than being replaced by an edit of
    // empty text.
    if (!text) {
        return false;
    }
    IniDocument document = IniDocument::Parse(*text);
    // An unchanged document gives true without a rewrite, so writing the same value or deleting a
    // missing key succeeds and leaves the file alone.
    if (!edit(document)) {
        return true;
    }
    return fs::WriteFileAtomically(file, document.Text());
}

}  // namespace

// The mark is stripped so the first line parses normally, and it is remembered so Text() writes it
// back. Lines split after each '\n' with the '\r' kept: "a\r\nb" becomes "a\r\n" and "b".
IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument document;
    if (text.starts_with(kByteOrderMark)) {
        document.byteOrderMark_ = true;
        text.remove_prefix(kByteOrderMark.size());
    }
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
        document.lines_.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    // The first line that has an ending decides newline_; text with no '\n' at all keeps the
    // default "\n".
    for (const std::string& line : document.lines_) {
        if (line.ends_with('\n')) {
            document.newline_ = line.ends_with("\r\n") ? "\r\n" : "\n";
            break;
        }
    }
    return document;
}

std::optional<IniDocument> IniDocument::Load(const std::filesystem::path& file) {
    const std::optional<std::string> text = fs::ReadWholeFile(file);
    if (!text) {
        return std::nullopt;
    }
    return Parse(*text);
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
    const std::optional<SectionRange> range = FindSection(lines_, TrimBlanks(section));
    if (!range) {
        return std::nullopt;
    }
    const std::optional<std::size_t> index = FindKey(lines_, *range, TrimBlanks(key));
    if (!index) {
        return std::nullopt;
    }
    // Re-parsing the key line gives the value trimmed and unquoted, as the reader sees it.
    return std::string(ParseLine(lines_[*index]).value);
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const std::optional<SectionRange> range = FindSection(lines_, section);
    if (!range) {
        return entries;
    }
    std::unordered_set<std::string> seen;
    for (std::size_t index = range->header + 1; index < range->end; ++index) {
        const ParsedLine parsed = ParseLine(lines_[index]);
        // Names are folded before going into seen, so "Key" and "KEY" count as one, and the first
        // line's value is kept, the same one Find gives.
        if (parsed.kind == LineKind::Key && seen.insert(text::FoldAsciiCase(parsed.name)).second) {
            entries.emplace_back(parsed.name, parsed.value);
        }
    }
    return entries;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const std::string& line : lines_) {
        const ParsedLine parsed = ParseLine(line);
        if (parsed.kind == LineKind::Section) {
            AddUnique(names, parsed.name);
        }
    }
    return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const std::optional<SectionRange> range = FindSection(lines_, TrimBlanks(section));
    if (!range) {
        return names;
    }
    for (std::size_t index = range->header + 1; index < range->end; ++index) {
        const ParsedLine parsed = ParseLine(lines_[index]);
        if (parsed.kind == LineKind::Key) {
            AddUnique(names, parsed.name);
        }
    }
    return names;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Trimmed first so the lookups and the written line use the same names; input that fails
    // IsWritable is ignored without a sign.
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (!IsWritable(section, key, value)) {
        return;
    }
    const std::string stored = StoredValue(value);
    const std::string keyLine = std::string(key) + "=" + stored;
    std::optional<SectionRange> range = FindSection(lines_, section);
    if (range) {
        if (const std::optional<std::size_t> index = FindKey(lines_, *range, key)) {
            // Only the bytes from valueStart to the end of the content are replaced: "key =
            // old\r\n" becomes "key = new\r\n", keeping the key, its blanks and the line ending.
            std::string& line = lines_[*index];
            const std::size_t valueStart = ParseLine(line).valueStart;
            const std::size_t endingStart = Content(line).size();
            line.replace(valueStart, endingStart - valueStart, stored);
            return;
        }
    } else {
        // A new section is set off by a blank line unless the last line is already blank. Its
        // range covers only the header, so KeyInsertPosition puts the key straight after it.
        if (!lines_.empty() && !TrimBlanks(Content(lines_.back())).empty()) {
            InsertLine(lines_, lines_.size(), "", newline_);
        }
        InsertLine(lines_, lines_.size(), "[" + std::string(section) + "]", newline_);
        range = SectionRange{lines_.size() - 1, lines_.size()};
    }
    // Reached both for a new section and for an existing section that lacks the key.
    InsertLine(lines_, KeyInsertPosition(lines_, *range), keyLine, newline_);
}

bool IniDocument::RemoveKey(std::string_view section, std::string_view key) {
    const std::optional<SectionRange> range = FindSection(lines_, TrimBlanks(section));
    if (!range) {
        return false;
    }
    key = TrimBlanks(key);
    bool removed = false;
    std::size_t end = range->end;
    // end moves down with each erase so the scan stays inside the section; index stays put after
    // an erase because the next line has moved into it.
    for (std::size_t index = range->header + 1; index < end;) {
        const ParsedLine parsed = ParseLine(lines_[index]);
        if (parsed.kind == LineKind::Key && text::EqualsIgnoreCase(parsed.name, key)) {
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
            --end;
            removed = true;
        } else {
            ++index;
        }
    }
    return removed;
}

bool IniDocument::RemoveSection(std::string_view section) {
    section = TrimBlanks(section);
    bool removed = false;
    // FindSection runs again after each erase, since the indices shift. Each pass removes the
    // first match and its lines up to the next header, until no match is left.
    while (const std::optional<SectionRange> range = FindSection(lines_, section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
        removed = true;
    }
    return removed;
}

std::string IniDocument::Text() const {
    std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
    for (const std::string& line : lines_) {
        text += line;
    }
    return text;
}

std::string ReadString(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, std::string_view defaultValue, std::size_t capacity) {
    const std::optional<IniDocument> document = IniDocument::Load(file);
    std::optional<std::string> value;
    if (document) {
        value = document->Find(section, key);
    }
    // The default goes through the same cut as a found value, and a file that cannot be read
    // counts as missing.
    return text::CutToCapacity(value ? *value : defaultValue, capacity);
}

int ReadInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
            int defaultValue) {
    const std::optional<IniDocument> document = IniDocument::Load(file);
    if (!document) {
        return defaultValue;
    }
    const std::optional<std::string> value = document->Find(section, key);
    // A value that is present but empty or not a number gives 0 from ParseLeadingInt, not the
    // default.
    return value ? ParseLeadingInt(*value) : defaultValue;
}

bool WriteString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    // Checked before EditFile, so rejected input returns false without taking the lock or reading
    // the file.
    if (!IsWritable(TrimBlanks(section), TrimBlanks(key), value)) {
        return false;
    }
    return EditFile(file, [&](IniDocument& document) {
        // A missing key never equals value. A stored value that needs quotes is compared in its
        // unquoted form, so an unchanged value causes no rewrite.
        if (document.Find(section, key) == value) {
            return false;
        }
        document.Set(section, key, value);
        return true;
    });
}

bool WriteStrings(const std::filesystem::path& file, std::string_view section,
                  std::span<const std::pair<std::string, std::string>> entries) {
    // Every entry is checked before the file is touched, so one bad entry writes nothing. A key
    // repeated in entries is set twice, and the last value wins.
    for (const auto& [key, value] : entries) {
        if (!IsWritable(TrimBlanks(section), TrimBlanks(key), value)) {
            return false;
        }
    }
    return EditFile(file, [&](IniDocument& document) {
        bool changed = false;
        for (const auto& [key, value] : entries) {
            if (document.Find(section, key) != value) {
                document.Set(section, key, value);
                changed = true;
            }
        }
        return changed;
    });
}

bool DeleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    // Only the names are checked, since nothing is written for a value.
    if (!IsWritableSection(TrimBlanks(section)) || !IsWritableKey(TrimBlanks(key))) {
        return false;
    }
    return EditFile(file, [&](IniDocument& document) { return document.RemoveKey(section, key); });
}

bool DeleteSection(const std::filesystem::path& file, std::string_view section) {
    if (!IsWritableSection(TrimBlanks(section))) {
        return false;
    }
    return EditFile(file, [&](IniDocument& document) { return document.RemoveSection(section); });
}

std::vector<std::string> ReadSectionNames(const std::filesystem::path& file) {
    const std::optional<IniDocument> document = IniDocument::Load(file);
    return document ? document->SectionNames() : std::vector<std::string>{};
}

std::vector<std::string> ReadKeyNames(const std::filesystem::path& file, std::string_view section) {
    const std::optional<IniDocument> document = IniDocument::Load(file);
    return document ? document->KeyNames(section) : std::vector<std::string>{};
}

}  // namespace orvantix::ini
