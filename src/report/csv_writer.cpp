// The CSV report: one table of every row the report shows, for
// spreadsheets; the fields are escaped by OutCsvField.
#include "report/csv_writer.h"

#include <cstddef>
#include <cstdint>

#include "common/output.h"
#include "common/text.h"
#include "report/data_figures.h"
#include "report/export_text.h"

namespace tw {

// Streams the model as CSV rows without building the table in memory. The column line comes first,
// then the header figures, then each section through either the table or the chart path. Ordinary
// rows are made of WriteRowStart, which ends after the count's comma, and WriteRowEnd, which runs
// from the percentage to the line end. Whatever path writes a row, it must hold six commas to
// match the seven columns. Titles, items and other model texts pass through OutCsvField, while
// section keys and figure names are written as they stand.
static void WriteHeaderRows(const ModelHeader* header);
static void WriteTableRows(const ModelSection* section);
static void WriteChartRows(const ModelSection* section);
static void WriteFigureRow(const char* name, const char* number, const char* text);
static void WriteRowStart(const ModelSection* section, int64_t rank, int32_t count);
static void WriteRowEnd(double percent, int64_t bytes, const char* item, const char* parent);

void WriteCsvReport(const ReportModel* model) {
    OutText("section,rank,count,percent,bytes,item,parent\r\n");
    WriteHeaderRows(&model->header);
    for (const ModelSection& section : model->sections) {
        if (SectionIsChart(section.id))
            WriteChartRows(&section);
        else
            WriteTableRows(&section);
    }
}

static void WriteHeaderRows(const ModelHeader* header) {
    char date[kIsoDateSize];
    char time[kIsoTimeSize];
    char number[kWholeNumberSize];
    WriteFigureRow("title", nullptr, header->title);
    WriteFigureRow("site", nullptr, header->site);
    WriteFigureRow("url", nullptr, header->findPath);
    // One buffer serves both dates, so each row must be written before the next call refills it. A
    // date of all zeros still gets its row, with the parent cell empty.
    FormatIsoDate(date, header->rangeStart);
    WriteFigureRow("from", nullptr, date);
    FormatIsoDate(date, header->rangeEnd);
    WriteFigureRow("to", nullptr, date);
    FormatIsoTime(time, header->reportTime);
    WriteFigureRow("generated", nullptr, time);
    // This row comes and goes with the setting, so the figures after it have no fixed line number;
    // the item column identifies them.
    if (header->vhost[0] != '\0') WriteFigureRow("vhost", nullptr, header->vhost);
    FormatText(number, "%ld", static_cast<long>(header->hits));
    WriteFigureRow("requests", number, nullptr);
    FormatWholeNumber(number, header->bytes);
    WriteFigureRow("bytes", number, nullptr);
    FormatWholeNumber(number, header->logBytesRead);
    WriteFigureRow("logBytesRead", number, nullptr);
}

static void WriteTableRows(const ModelSection* section) {
    // A note stands in the item column of a row without figures.
    if (section->note != nullptr) {
        OutF("%s,,,,,", SectionKey(section->id));
        OutCsvField(section->note);
        OutText(",\r\n");
    }
    for (const ModelRow& row : section->rows) {
        // A negative engine marks a row that has none, and the null name then becomes an empty
        // parent cell.
        const char* engine =
            row.engine >= 0 ? section->engines[static_cast<size_t>(row.engine)].name : nullptr;
        WriteRowStart(section, row.rank, row.count);
        WriteRowEnd(row.percent, row.bytes, row.text, engine);
        // A row's sub-rows are a slice of the section's shared list: firstSubRow 4 with subRows 3
        // takes entries 4, 5 and 6. They are written right after their parent row.
        for (int32_t i = 0; i < row.subRows; i++) {
            const ModelSubRow& sub =
                section->subRows[static_cast<size_t>(row.firstSubRow) + static_cast<size_t>(i)];
            WriteRowStart(section, 0, sub.count);
            // These two commas pass over the percentage and bytes, which a sub-row does not have,
            // and so stand in for the first part of WriteRowEnd.
            OutText(",,");
            OutCsvField(sub.text);
            OutText(",");
            OutCsvField(row.text);
            OutText("\r\n");
        }
    }
}

static void WriteChartRows(const ModelSection* section) {
    char label[kPointLabelSize];
    for (const ModelPoint& point : section->points) {
        FormatPointLabel(label, section->id, point);
        WriteRowStart(section, 0, point.hits);
        WriteRowEnd(point.percent, point.bytes, label, nullptr);
    }
}

// A header figure: its number in count or its text in parent.
static void WriteFigureRow(const char* name, const char* number, const char* text) {
    // A null number must become an empty string before it reaches %s; a null text can go on as it
    // is, since OutCsvField writes nothing for it.
    OutF("header,,%s,,,%s,", number != nullptr ? number : "", name);
    OutCsvField(text);
    OutText("\r\n");
}

// The section, the rank (empty for 0) and the count, each with the comma
// after it.
static void WriteRowStart(const ModelSection* section, int64_t rank, int32_t count) {
    OutF("%s,", SectionKey(section->id));
    if (rank > 0) OutF("%lld", static_cast<long long>(rank));
    OutF(",%ld,", static_cast<long>(count));
}

static void WriteRowEnd(double percent, int64_t bytes, const char* item, const char* parent) {
    OutF("%.2f,", percent);
    // The cell stays empty for kNotCounted, which keeps bytes that were not counted apart from a
    // counted 0.
    if (bytes != kNotCounted) OutF("%lld", static_cast<long long>(bytes));
    OutText(",");
    OutCsvField(item);
    OutText(",");
    OutCsvField(parent);
    OutText("\r\n");
}

}  // namespace tw
