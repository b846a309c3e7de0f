// The JSON report: the model's header and sections as one document, in
// page order, every section keyed by its stable id. The schema in
// docs/report.schema.json fixes every field; version 1 is this outline,
// and later additions only add fields.
#include "report/json_writer.h"

#include <cstddef>
#include <cstdint>

#include "common/output.h"
#include "report/data_figures.h"
#include "report/export_text.h"

namespace tw {

// Streams the model as one JSON document, header first and then the sections in model order.
// Nothing is assembled or checked beforehand, so each writer has to balance its own brackets and
// place its own commas. The number, percent and bytes helpers begin with a comma, whereas
// WriteTextField does not and needs the caller to write one before it. A record therefore opens
// with a text field or with a number written by hand. Text values go through OutJsonString, which
// escapes them and turns a null pointer into null.
static constexpr int kJsonVersion = 1;

static void WriteHeader(const ModelHeader* header);
static void WriteFilters(const ModelHeader* header);
static void WriteSection(const ModelSection* section);
static void WriteSummary(const ModelSection* section);
static void WriteTableRows(const ModelSection* section);
static void WriteSubRows(const ModelSection* section, const ModelRow& row);
static void WriteChartRows(const ModelSection* section);
static void WriteKey(const char* key);
static void WriteTextField(const char* key, const char* text);
static void WriteNumberField(const char* key, int64_t value);
static void WritePercentField(const char* key, double percent);
static void WriteBytesField(int64_t bytes);

void WriteJsonReport(const ReportModel* model) {
    OutF("{\"version\": %d,\n\"header\": ", kJsonVersion);
    WriteHeader(&model->header);
    OutText(",\n\"sections\": [");
    // The separator goes before each element and gains its comma only after the first, so no comma
    // trails the last one and a model without sections still gives a valid empty array.
    const char* separator = "\n";
    for (const ModelSection& section : model->sections) {
        OutText(separator);
        WriteSection(&section);
        separator = ",\n";
    }
    OutText("\n]}\n");
}

static void WriteHeader(const ModelHeader* header) {
    char date[kIsoDateSize];
    char time[kIsoTimeSize];
    char number[kWholeNumberSize];
    OutText("{");
    WriteTextField("title", header->title);
    OutText(", ");
    WriteTextField("site", header->site);
    OutText(", ");
    WriteTextField("url", header->findPath);
    FormatIsoDate(date, header->rangeStart);
    OutText(", ");
    // An empty result means that there was no date, and the reader gets null instead of an empty
    // string. The same buffer is refilled for the end date, so this field must be written first.
    WriteTextField("from", date[0] != '\0' ? date : nullptr);
    FormatIsoDate(date, header->rangeEnd);
    OutText(", ");
    WriteTextField("to", date[0] != '\0' ? date : nullptr);
    FormatIsoTime(time, header->reportTime);
    OutText(", ");
    // Unlike the two dates, a time that does not convert comes out as an empty string and not as
    // null.
    WriteTextField("generated", time);
    OutText(",\n ");
    WriteFilters(header);
    OutF(", \"logsInRange\": %s", header->logsInRange ? "true" : "false");
    WriteNumberField("requests", header->hits);
    FormatWholeNumber(number, header->bytes);
    // Written without quotes as a JSON number, which works because FormatWholeNumber yields digits
    // only. The buffer is used again for logBytesRead just below.
    OutF(", \"bytes\": %s", number);
    FormatWholeNumber(number, header->logBytesRead);
    OutF(", \"logBytesRead\": %s", number);
    OutText(",\n \"droppedLists\": [");
    // The array is present even when nothing was dropped, so a reader can rely on the key and
    // finds [].
    for (size_t i = 0; i < header->droppedLists.size(); i++) {
        if (i > 0) OutText(", ");
        OutJsonString(header->droppedLists[i]);
    }
    OutText("]}");
}

// The request's restrictions, "" where one is not set.
static void WriteFilters(const ModelHeader* header) {
    OutText("\"filters\": {");
    WriteTextField("realm", header->authRealm);
    OutText(", ");
    WriteTextField("user", header->authUser);
    // Only when set, so that a report of every host reads as it always has.
    if (header->vhost[0] != '\0') {
        OutText(", ");
        WriteTextField("vhost", header->vhost);
    }
    OutText(", ");
    WriteTextField("domains", header->filterDomains);
    OutText(", ");
    WriteTextField("fileTypes", header->filterFileTypes);
    OutText("}");
}

static void WriteSection(const ModelSection* section) {
    OutText("{");
    // The CSV report puts the same SectionKey value in its first column, so a section can be
    // matched across the two formats.
    WriteTextField("id", SectionKey(section->id));
    OutText(", ");
    WriteTextField("title", section->title);
    OutText(",\n  \"summary\": ");
    WriteSummary(section);
    OutText(",\n  \"rows\": [");
    // The elements of rows differ by kind: chart points have no rank or link, and table rows carry
    // nested rows.
    if (SectionIsChart(section->id))
        WriteChartRows(section);
    else
        WriteTableRows(section);
    OutText("]}");
}

// The figures the page's summary line and engine lines state.
static void WriteSummary(const ModelSection* section) {
    OutText("{");
    // Written by hand because WriteNumberField would put a comma straight after the opening brace.
    OutF("\"distinct\": %ld", static_cast<long>(section->distinct));
    WriteNumberField("total", section->total);
    // A chart's summary ends here with largest in place of the row limits, so this branch has to
    // close the object itself before returning.
    if (SectionIsChart(section->id)) {
        WriteNumberField("largest", section->largest);
        OutText("}");
        return;
    }
    // Counted from the rows themselves, so it equals the length of this section's rows array;
    // sub-rows are not included.
    WriteNumberField("shown", static_cast<int64_t>(section->rows.size()));
    WriteNumberField("top", section->top);
    OutF(", \"topIsPercent\": %s", section->topIsPercent ? "true" : "false");
    WriteNumberField("greater", section->greater);
    // The key is left out when there is no note, while an absent link in a row is written as null.
    if (section->note != nullptr) {
        OutText(", ");
        WriteTextField("note", section->note);
    }
    if (section->id == SectionId::kBrowsers) {
        const ModelBrands& brands = section->brands;
        // The first figure of each nested object is again written by hand, so that
        // WritePercentField can supply the comma after it.
        OutF(", \"navigator\": {\"hits\": %ld", static_cast<long>(brands.navigatorHits));
        WritePercentField("percent", brands.navigatorShare);
        OutF("}, \"msie\": {\"hits\": %ld", static_cast<long>(brands.msieHits));
        WritePercentField("percent", brands.msieShare);
        OutText("}");
    }
    if (section->id == SectionId::kVhosts) WriteNumberField("noHost", section->noHostHits);
    if (section->id == SectionId::kSearch) {
        OutF(", \"defaultEngines\": %s, \"engines\": [",
             section->defaultEngines ? "true" : "false");
        // The engines are listed in the order of the model's vector, the one that a row's engine
        // index points into.
        for (size_t i = 0; i < section->engines.size(); i++) {
            const ModelEngine& engine = section->engines[i];
            OutText(i > 0 ? ", {" : "{");
            WriteTextField("name", engine.name);
            OutText(", ");
            WriteTextField("link", engine.link);
            WriteNumberField("hits", engine.hits);
            WritePercentField("percent", engine.share);
            OutText("}");
        }
        OutText("]");
    }
    OutText("}");
}

static void WriteTableRows(const ModelSection* section) {
    const char* separator = "\n   ";
    for (const ModelRow& row : section->rows) {
        OutText(separator);
        separator = ",\n   ";
        OutF("{\"rank\": %ld", static_cast<long>(row.rank));
        WriteNumberField("count", row.count);
        WritePercentField("percent", row.percent);
        WriteBytesField(row.bytes);
        OutText(", ");
        WriteTextField("item", row.text);
        OutText(", ");
        WriteTextField("link", row.link);
        // The index is resolved to the engine's name, so a reader matches a row to the summary's
        // engines by name. A negative index leaves the key out.
        if (row.engine >= 0) {
            OutText(", ");
            WriteTextField("engine", section->engines[static_cast<size_t>(row.engine)].name);
        }
        // For visitors, count holds the day's visitors, so the hits need a field of their own.
        if (section->id == SectionId::kVisitors) WriteNumberField("hits", row.hits);
        if (section->id == SectionId::kCountries) {
            OutText(", ");
            WriteTextField("code", row.code);
        }
        // Called for every table row, so the nested rows key is there even when the array is
        // empty.
        WriteSubRows(section, row);
        OutText("}");
    }
}

static void WriteSubRows(const ModelSection* section, const ModelRow& row) {
    OutText(", \"rows\": [");
    // Walks the row's slice of the section's shared sub-row list; firstSubRow is only used when
    // subRows is above 0.
    for (int32_t i = 0; i < row.subRows; i++) {
        const ModelSubRow& sub =
            section->subRows[static_cast<size_t>(row.firstSubRow) + static_cast<size_t>(i)];
        // The two formats differ only in the leading comma and take the same single argument. Both
        // end in a comma, so item follows directly.
        OutF(i > 0 ? ", {\"count\": %ld, " : "{\"count\": %ld, ", static_cast<long>(sub.count));
        WriteTextField("item", sub.text);
        OutText(", ");
        WriteTextField("link", sub.link);
        OutText("}");
    }
    OutText("]");
}

static void WriteChartRows(const ModelSection* section) {
    char label[kPointLabelSize];
    const char* separator = "\n   ";
    for (const ModelPoint& point : section->points) {
        OutText(separator);
        separator = ",\n   ";
        FormatPointLabel(label, section->id, point);
        OutText("{");
        WriteTextField("item", label);
        // Only the daily chart adds this field, since its item is a date; in the weekday chart the
        // item is already the name.
        if (section->id == SectionId::kDaily) {
            OutText(", ");
            WriteTextField("weekday", WeekdayName(point.weekday));
        }
        WriteNumberField("count", point.hits);
        WritePercentField("percent", point.percent);
        WriteBytesField(point.bytes);
        OutText("}");
    }
}

// The key is not escaped, so it must be plain text without quotes or backslashes; the callers here
// pass fixed literals.
static void WriteKey(const char* key) {
    OutF("\"%s\": ", key);
}

static void WriteTextField(const char* key, const char* text) {
    WriteKey(key);
    OutJsonString(text);
}

// ", \"key\": N": every number field but a record's first.
static void WriteNumberField(const char* key, int64_t value) {
    // The cast makes the argument match %lld on platforms where int64_t is a plain long.
    OutF(", \"%s\": %lld", key, static_cast<long long>(value));
}

// Two decimals, as the page rounds its percentages.
static void WritePercentField(const char* key, double percent) {
    OutF(", \"%s\": %.2f", key, percent);
}

// Null keeps bytes that were not counted apart from a real 0. Both branches begin with a comma, so
// this can never be a record's first field.
static void WriteBytesField(int64_t bytes) {
    if (bytes == kNotCounted)
        OutText(", \"bytes\": null");
    else
        WriteNumberField("bytes", bytes);
}

}  // namespace tw
