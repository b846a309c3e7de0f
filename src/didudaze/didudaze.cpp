// The log source layer: settings, line reading, dialect detection, line
// parsing, the date and time field parsers and the date guesser.
#include "didudaze/didudaze.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "common/output.h"
#include "common/text.h"

namespace tw {

static constexpr int kDateFormatMDY = 3;
static constexpr int kBigBufSize = 8192;
static constexpr int kMaxFieldLen = kFieldSize - 1;
static constexpr int kShapeMax = 30;

// Built-in format strings.
static const char LOG_FORMAT_STR_ELF[] = "Shmw1qrcfa";
static const char LOG_FORMAT_STR_WLF[] = "T4h?mw?uf?arc?";
static const char LOG_FORMAT_STR_IIS[] = "Chw29v?m??cr??xefa";
static const char LOG_FORMAT_STR_MacHTTP[] = "T29khxc";

static const char DASH[] = "-";

static const char* const mpMonthStrs[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

static const char* const mpW3cFieldStrs[] = {
    "DATE",        "TIME",        "RESULT",      "HOSTNAME",      "URL",       "BYTES_SENT",
    "AGENT",       "BYTES",       "CS-HOST",     "CS-IP",         "CS-STATUS", "CS-URI",
    "REFERER",     "SEARCH_ARGS", "USER",        "C-DNS",         "C-IP",      "C-URI-QUERY",
    "CS-URI-STEM", "SC-STATUS",   "CS(REFERER)", "CS(USER-AGENT)"};
static const char mW3cFieldChars[] = "29khxcacnprxfewnpexrfa";

static const char* const mpIis4FieldStrs[] = {
    "c-ip",           "c-username", "cs-username", "cs-uri-query", "cs-uri-stem", "cs(Referer)",
    "cs(User-Agent)", "date",       "s-ip",        "sc-bytes",     "sc-status",   "time"};
static const char mIis4FieldChars[] = "hwwexfa3mcr9";

static const char* const mpWebStarFieldStrs[] = {
    "DATE",       "TIME",           "RESULT",         "HOSTNAME",     "URL",
    "BYTES_SENT", "AGENT",          "BYTES",          "CS-HOST",      "CS-IP",
    "CS-STATUS",  "CS-URI",         "REFERER",        "SEARCH_ARGS",  "USER",
    "C-DNS",      "C-IP",           "C-URI-QUERY",    "CS-URI-STEM",  "SC-STATUS",
    "CS(HOST)",   "CS(REFERER)",    "CS(USER-AGENT)", "CS-URI-QUERY", "RESULT_CODE",
    "HOST",       "CONNECTION_NAME"};
static const char mWebStarFieldChars[] = "29khxcacnprxfewnpexrmfaermm";

static const char* const mpNetscapeFieldStrs[] = {"%Ses->client.ip%",
                                                  "%SYSDATE%",
                                                  "%Req->reqpb.clf-request%",
                                                  "%Req->srvhdrs.clf-status%",
                                                  "%Req->srvhdrs.content-length%",
                                                  "%Req->headers.referer%",
                                                  "%Req->headers.user-agent%",
                                                  "%Req->vars.auth-user%",
                                                  "%Req->vars.p2c-cl%",
                                                  "%Req->reqpb.proxy-request%",
                                                  "%Req->vars.pauth-user%",
                                                  "%Req->reqpb.uri%",
                                                  "%Req->reqpb.query%"};
static const char mNetscapeFieldChars[] = "h1qrcfawcqwue";

// In the WebSTAR table the codes of DATE and RESULT depend on the kind of
// header that lists them.
static constexpr int kWebStarDateIndex = 0;
static constexpr int kWebStarResultIndex = 2;

static_assert(sizeof mW3cFieldChars - 1 == sizeof mpW3cFieldStrs / sizeof(char*), "W3C table");
static_assert(sizeof mIis4FieldChars - 1 == sizeof mpIis4FieldStrs / sizeof(char*), "IIS table");
static_assert(sizeof mWebStarFieldChars - 1 == sizeof mpWebStarFieldStrs / sizeof(char*),
              "WebSTAR table");
static_assert(sizeof mNetscapeFieldChars - 1 == sizeof mpNetscapeFieldStrs / sizeof(char*),
              "Netscape table");

// One local hour whose offset from UTC does not change inside it and whose
// local times occur only once: every time value of it maps to the same
// calendar fields but the minutes and seconds.
struct HourEntry {
    int64_t key;       // calendar key of the hour (memo of mktime), or 1 in
                       // use (memo of localtime); 0 and -1 when unused
    int64_t start;     // time value of HH:00:00
    struct tm fields;  // localtime of start
};

static constexpr int kHourCacheSize = 1024;

// Settings.
static char mSpecialLogFormatBuf[kFieldSize];
static SourceLevel mLogFormatSource = kLevelDefaultLow;
static int mDateFormat = kDateFormatMDY;
static SourceLevel mDateFormatSource = kLevelDefault;
static int mFixGmt = 0;
static SourceLevel mFixGmtSource = kLevelDefault;
static int32_t mGmtOffset = 0;
static int32_t mEpochStart = 0;
static int32_t mEpochEnd = INT32_MAX;
static int mDebugEnabled = 0;

// Line reader.
static char mLineBuf[kLineSize];
static int mLineLen = 0;
static unsigned char mBigBuf[kBigBufSize];
static int mpBigBufCurPos = 0;
static int mpBigBufLastPos = 0;
static FILE* mhFile = nullptr;
// A gzip-compressed log is read through zlib instead of mhFile; mGzFd is its
// descriptor, whose position tells how many compressed bytes were read.
static gzFile mhGzFile = nullptr;
static int mGzFd = -1;
static int64_t mGzBytesCounted = 0;
static SuperLong mTotalLogBytesRead = {0, 0};

// Format detection.
static int mFormatKnown = 0;
static char mKnownFormatBuf[kFieldSize];
static int mCurLogFormat = 0;
static char mSepType = 'S';

// Field cursor over the line buffer.
static char* mpLineEnd = mLineBuf;
static char* mpFieldStart = mLineBuf;
static char* mpValidStart = mLineBuf;
static char* mpValidEnd = mLineBuf;
static int mValidLen = 0;
static char* mpNextFieldStart = mLineBuf;

// Stem-and-query URLs are built here; a static buffer, so that a line never
// allocates.
static char mFullUrlBuf[kFieldSize * 2 + 3];

// Memoised local-time conversions.
static HourEntry mMktimeCache[kHourCacheSize];
static HourEntry mLocalCache[kHourCacheSize];
static int mLastLocal = -1;

static void TrimLogFormat(char* text);
static void ResetTimeCaches();
static int RefreshBigBuf();
static void ReadLineFromBigBuf();
static void ReadRestOfLineFromBigBuf();
static void ResetFieldCursor();
static void ParseField();
static void ParseField_Tab();
static void ParseField_Comma();
static void SplitField(char sep);
static void CutField();
static void TrimFullRequest();
static int TranslateWebStarResultCode();
static int GrokLineFormat();
static void GrokW3cLine();
static void GrokWebStarLine();
static void GrokNetscapeLine();
static void BuildFormatFromFields(int start, char sep, const char* const* names, const char* codes,
                                  int count, int caseSensitive, char dateCode, char resultCode);
static int ParseLineInBuf(HitRecord* hit);
static int RouteLine();
static void ClearHit(HitRecord* hit);
static int ConvertLineTime(struct tm* t, int32_t* out);
static int LocalToTime(struct tm* t, int64_t* out);
static int TimeToLocal(int64_t value, struct tm* out);
static const char* ReadDigits(const char* p, const char* end, int32_t* value);
static int32_t ReadLongTrunc(const char* text);
static uint32_t ReadUlong32(const char* text);
static void ParseGenericTriplet(const char* text, struct tm* t, int* dateFlag, int* timeFlag);
static int ParseTripletAndGuessType(const char* text, int32_t* triplet, int* yearPosition);
static void AssignByOrder(struct tm* t, int order, const int32_t* n);

// ---------------------------------------------------------------- settings

void DidudAze_Reset() {
    DidudAze_CloseLog();
    LogDir_Reset();
    mSpecialLogFormatBuf[0] = '\0';
    mLogFormatSource = kLevelDefaultLow;
    mDateFormat = kDateFormatMDY;
    mDateFormatSource = kLevelDefault;
    mFixGmt = 0;
    mFixGmtSource = kLevelDefault;
    mGmtOffset = 0;
    mEpochStart = 0;
    mEpochEnd = INT32_MAX;
    mDebugEnabled = 0;
    mLineBuf[0] = '\0';
    mLineLen = 0;
    mTotalLogBytesRead = SuperLong{0, 0};
    mSepType = 'S';
    DidudAze_ResetFormatState();
    ResetFieldCursor();
    mFullUrlBuf[0] = '\0';
    ResetTimeCaches();
}

void DidudAze_SetLogFormat(const char* text, SourceLevel level) {
    if (text == nullptr || level < mLogFormatSource) return;
    if (strlen(text) > kFieldSize - 1) return;
    if (text[0] != 'S' && text[0] != 'T' && text[0] != 'C') return;
    CopyText(mSpecialLogFormatBuf, text);
    mLogFormatSource = level;
    TrimLogFormat(mSpecialLogFormatBuf);
}

void DidudAze_SetDateFormat(const char* text, SourceLevel level) {
    static const char* const kOrders[] = {"DMY", "DYM", "MDY", "MYD", "YDM", "YMD"};
    if (text == nullptr || level < mDateFormatSource) return;
    for (int i = 0; i < 6; i++) {
        if (strcasecmp(text, kOrders[i]) == 0) {
            mDateFormat = i + 1;
            mDateFormatSource = level;
            return;
        }
    }
}

void DidudAze_SetFixGmt(const char* text, SourceLevel level) {
    if (text == nullptr || level < mFixGmtSource) return;
    mFixGmt = LeadingInt(text) != 0 ? 1 : 0;
    mFixGmtSource = level;
}

int DidudAze_GetDateFormat() {
    return mDateFormat;
}

void DidudAze_SetDebugEnabled(int enabled) {
    mDebugEnabled = enabled;
}
int DidudAze_DebugEnabled() {
    return mDebugEnabled;
}
int32_t DidudAze_GmtOffset() {
    return mGmtOffset;
}
SuperLong DidudAze_GetTotalLogBytesRead() {
    return mTotalLogBytesRead;
}

void DidudAze_SetupTimes() {
    tzset();
    ResetTimeCaches();
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_mday = 1;
    t.tm_year = 70;
    t.tm_isdst = -1;
    time_t start = mktime(&t);
    mEpochStart = (start >= INT32_MIN && start <= INT32_MAX) ? static_cast<int32_t>(start) : 0;
    // Epoch-stamped logs run to the end of the 32-bit range.
    mEpochEnd = INT32_MAX;

    mGmtOffset = 0;
    if (mFixGmt == 1) {
        time_t ref = 172800;
        struct tm utc;
        struct tm local;
        gmtime_r(&ref, &utc);
        localtime_r(&ref, &local);
        utc.tm_isdst = 0;
        local.tm_isdst = -1;
        time_t a = mktime(&utc);
        time_t b = mktime(&local);
        if (a != 0 && b != 0 && a != -1 && b != -1) mGmtOffset = static_cast<int32_t>(b - a);
    }
}

// ------------------------------------------------------------- line reader

// zlib's own buffers; a larger input buffer means fewer reads of the file.
static constexpr unsigned kGzBufferSize = 64 * 1024;

static int HasGzipMagic(int fd) {
    unsigned char magic[2];
    return pread(fd, magic, sizeof magic, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

int DidudAze_IsCompressedLog(FILE* file) {
    return file != nullptr && HasGzipMagic(fileno(file));
}

// Opens path for reading through zlib; null when it cannot be opened. *fd
// receives the descriptor, which zlib closes with the stream.
static gzFile OpenCompressed(const char* path, int* fd) {
    *fd = open(path, O_RDONLY | O_CLOEXEC);
    if (*fd < 0) return nullptr;
    gzFile gz = gzdopen(*fd, "rb");
    if (gz == nullptr) {
        close(*fd);
        *fd = -1;
        return nullptr;
    }
    gzbuffer(gz, kGzBufferSize);
    return gz;
}

int DidudAze_OpenLog(const char* path) {
    DidudAze_CloseLog();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    if (HasGzipMagic(fd)) {
        mhGzFile = gzdopen(fd, "rb");
        if (mhGzFile == nullptr) {
            close(fd);
            return 0;
        }
        gzbuffer(mhGzFile, kGzBufferSize);
        mGzFd = fd;
        mGzBytesCounted = 0;
        return 1;
    }
    mhFile = fdopen(fd, "rb");
    if (mhFile == nullptr) {
        close(fd);
        return 0;
    }
    return 1;
}

void DidudAze_CloseLog() {
    if (mhFile != nullptr) fclose(mhFile);
    mhFile = nullptr;
    if (mhGzFile != nullptr) gzclose(mhGzFile);
    mhGzFile = nullptr;
    mGzFd = -1;
    mGzBytesCounted = 0;
    mpBigBufCurPos = 0;
    mpBigBufLastPos = 0;
}

const char* DidudAze_LineBuf() {
    return mLineBuf;
}

// The direct reader's line rules over any character source; next() gives
// the next byte or EOF (zlib's gzgetc gives -1 at the end and after a
// fault, so a damaged stream ends the reading like the end of a file).
template <typename Next>
static void SkipRestOfLine(Next next) {
    int c;
    do {
        c = next();
    } while (c != EOF && c != '\r' && c != '\n');
}

template <typename Next>
static int ReadLineWith(Next next) {
    mLineLen = 0;
    mLineBuf[0] = '\0';
    int c;
    do {
        c = next();
        if (c == EOF) return 0;
    } while (c == '\r' || c == '\n');
    for (;;) {
        mLineBuf[mLineLen++] = static_cast<char>(c);
        if (mLineLen == kLineSize - 1) {
            c = next();
            if (c != EOF && c != '\r' && c != '\n') SkipRestOfLine(next);
            break;
        }
        c = next();
        if (c == EOF || c == '\r' || c == '\n') break;
    }
    mLineBuf[mLineLen] = '\0';
    return mLineLen;
}

int ReadLine(FILE* file) {
    return ReadLineWith([file] { return getc(file); });
}

void ReadRestOfLine(FILE* file) {
    SkipRestOfLine([file] { return getc(file); });
}

int DidudAze_CompressedLogDates(const char* path, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    int fd;
    gzFile gz = OpenCompressed(path, &fd);
    if (gz == nullptr) return 0;
    auto next = [gz] {
        int c = gzgetc(gz);
        return c < 0 ? EOF : c;
    };
    int32_t lastSeen = 0;
    while (ReadLineWith(next) > 0) {
        // The rules of the two passes over a plain log: '#' lines never
        // count, "!!" lines neither, a single '!' only for the last date.
        if (mLineBuf[0] == '#' || (mLineBuf[0] == '!' && mLineBuf[1] == '!')) continue;
        int mayBeFirst = mLineBuf[0] != '!';
        int32_t t = GuessDateTimeFromLine();
        if (t == 0 || t == -1) continue;
        if (*first == 0 && mayBeFirst) *first = t;
        lastSeen = t;
    }
    gzclose(gz);
    // As in the backward pass, no last date is looked for without a first.
    if (*first != 0) *last = lastSeen;
    return 1;
}

void TrimEolChars(char* text) {
    if (text == nullptr) return;
    text[strcspn(text, "\r\n")] = '\0';
}

static int RefreshBigBuf() {
    size_t got = 0;
    if (mhFile != nullptr) {
        got = fread(mBigBuf, 1, sizeof mBigBuf, mhFile);
        mTotalLogBytesRead = SuperLongAdd(mTotalLogBytesRead, static_cast<uint32_t>(got));
    } else if (mhGzFile != nullptr) {
        // A read error, a damaged stream or a truncated file all end the
        // data here, after whatever could be decompressed before it.
        int n = gzread(mhGzFile, mBigBuf, sizeof mBigBuf);
        got = n > 0 ? static_cast<size_t>(n) : 0;
        // The total counts what was read from the file: compressed bytes.
        off_t pos = lseek(mGzFd, 0, SEEK_CUR);
        if (pos > mGzBytesCounted) {
            mTotalLogBytesRead =
                SuperLongAdd(mTotalLogBytesRead, static_cast<uint32_t>(pos - mGzBytesCounted));
            mGzBytesCounted = pos;
        }
    }
    mpBigBufCurPos = 0;
    mpBigBufLastPos = static_cast<int>(got);
    return got != 0;
}

// Lines end at CR or LF; CR LF pairs leave an LF that the next call skips as
// a blank line. A line is cut at 1535 characters and the rest discarded.
static void ReadLineFromBigBuf() {
    mLineLen = 0;
    mLineBuf[0] = '\0';
    for (;;) {
        if (mpBigBufCurPos == mpBigBufLastPos && !RefreshBigBuf()) return;
        unsigned char c = mBigBuf[mpBigBufCurPos];
        if (c != '\r' && c != '\n') break;
        mpBigBufCurPos++;
    }
    int len = 0;
    for (;;) {
        if (mpBigBufCurPos == mpBigBufLastPos && !RefreshBigBuf()) break;
        const unsigned char* p = mBigBuf + mpBigBufCurPos;
        size_t avail = static_cast<size_t>(mpBigBufLastPos - mpBigBufCurPos);
        const void* lf = memchr(p, '\n', avail);
        size_t n = lf ? static_cast<size_t>(static_cast<const unsigned char*>(lf) - p) : avail;
        const void* cr = memchr(p, '\r', n);
        if (cr) n = static_cast<size_t>(static_cast<const unsigned char*>(cr) - p);
        size_t room = static_cast<size_t>(kLineSize - 1 - len);
        if (n > room) {
            memcpy(mLineBuf + len, p, room);
            len += static_cast<int>(room);
            mpBigBufCurPos += static_cast<int>(room);
            ReadRestOfLineFromBigBuf();
            break;
        }
        memcpy(mLineBuf + len, p, n);
        len += static_cast<int>(n);
        mpBigBufCurPos += static_cast<int>(n);
        if (n < avail) {
            mpBigBufCurPos++;  // the CR or LF that ends the line
            break;
        }
    }
    mLineLen = len;
    mLineBuf[len] = '\0';
}

static void ReadRestOfLineFromBigBuf() {
    for (;;) {
        if (mpBigBufCurPos == mpBigBufLastPos && !RefreshBigBuf()) return;
        unsigned char c = mBigBuf[mpBigBufCurPos++];
        if (c == '\r' || c == '\n') return;
    }
}

int DidudAze_ReadLogLine() {
    ReadLineFromBigBuf();
    return mLineLen;
}

// -------------------------------------------------------- format detection

void DidudAze_ResetFormatState() {
    mFormatKnown = 0;
    mKnownFormatBuf[0] = '\0';
    mCurLogFormat = 0;
}

int DidudAze_CurLogFormat() {
    return mCurLogFormat;
}
const char* DidudAze_KnownFormat() {
    return mFormatKnown ? mKnownFormatBuf : nullptr;
}

static void TrimLogFormat(char* text) {
    size_t len = strlen(text);
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '?')) text[--len] = '\0';
}

static void DebugFormatName(const char* text) {
    if (mDebugEnabled) OutText(text);
}

static void UseBuiltinFormat(const char* format, int dialect, const char* debugText) {
    CopyText(mKnownFormatBuf, format);
    mFormatKnown = 1;
    mCurLogFormat = dialect;
    DebugFormatName(debugText);
}

static int GrokLineFormat() {
    if (mLogFormatSource != 0) {
        CopyText(mKnownFormatBuf, mSpecialLogFormatBuf);
        mCurLogFormat = 8;
        mFormatKnown = 1;
        if (mDebugEnabled) {
            OutText("Specified: ");
            OutHtml(mSpecialLogFormatBuf);
            OutText("<br>");
        }
        return 1;
    }
    int spaces = 0;
    int tabs = 0;
    int commas = 0;
    for (const char* p = mLineBuf; *p != '\0'; p++) {
        if (*p == ' ')
            spaces++;
        else if (*p == '\t')
            tabs++;
        else if (*p == ',')
            commas++;
    }
    if (commas > 14)
        UseBuiltinFormat(LOG_FORMAT_STR_IIS, 3, "IIS/PWS<br>");
    else if (tabs == 12)
        UseBuiltinFormat(LOG_FORMAT_STR_WLF, 5, "WebSite Windows Log Format<br>");
    else if (tabs == 5)
        UseBuiltinFormat(LOG_FORMAT_STR_MacHTTP, 6, "WebSTAR/MacHTTP<br>");
    else if (spaces >= 6)
        UseBuiltinFormat(LOG_FORMAT_STR_ELF, 10, "CLF/ELF<br>");
    else
        return 0;
    return 1;
}

static int StartsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Names are split with the space splitter from `start` of the line buffer;
// an empty name or the end of the line ends the list. Unknown names give
// '?', and codes beyond the width of a format are dropped.
static void BuildFormatFromFields(int start, char sep, const char* const* names, const char* codes,
                                  int count, int caseSensitive, char dateCode, char resultCode) {
    char format[kFieldSize];
    int len = 0;
    format[len++] = sep;
    mpLineEnd = mLineBuf + strlen(mLineBuf);
    mpFieldStart = mLineBuf + start;
    if (mpFieldStart > mpLineEnd) mpFieldStart = mpLineEnd;
    for (;;) {
        ParseField();
        if (mValidLen == 0) break;
        char code = '?';
        for (int i = 0; i < count; i++) {
            int equal = caseSensitive ? strcmp(mpValidStart, names[i]) == 0
                                      : strcasecmp(mpValidStart, names[i]) == 0;
            if (equal) {
                code = codes[i];
                if (dateCode != 0 && i == kWebStarDateIndex) code = dateCode;
                if (resultCode != 0 && i == kWebStarResultIndex) code = resultCode;
                break;
            }
        }
        if (len < kFieldSize - 1) format[len++] = code;
        mpFieldStart = mpNextFieldStart;
    }
    format[len] = '\0';
    TrimLogFormat(format);
    CopyText(mKnownFormatBuf, format);
    mFormatKnown = 1;
}

static void GrokW3cLine() {
    if (StartsWith(mLineBuf, "#Software: Microsoft Internet Information Serv") ||
        StartsWith(mLineBuf, "#Software: Dolphin Speedstar")) {
        mCurLogFormat = 4;
        DebugFormatName("W3C: IIS4<br>");
        return;
    }
    if (strcmp(mLineBuf, "#Software: WebSTAR/2.1") == 0) {
        mCurLogFormat = 9;
        DebugFormatName("W3C: WebStar 2.1<br>");
        return;
    }
    if (mCurLogFormat != 4 && mCurLogFormat != 9) return;
    if (StartsWith(mLineBuf, "#Date:")) return;
    if (StartsWith(mLineBuf, "#Fields:")) {
        if (mCurLogFormat == 9) {
            BuildFormatFromFields(9, 'T', mpW3cFieldStrs, mW3cFieldChars, 22, 0, 0, 0);
        } else {
            BuildFormatFromFields(9, 'S', mpIis4FieldStrs, mIis4FieldChars, 12, 0, 0, 0);
        }
    }
}

static void GrokWebStarLine() {
    if (StartsWith(mLineBuf, "!!LOG_FORMAT COMMON_LOG_FORMAT")) {
        UseBuiltinFormat(LOG_FORMAT_STR_ELF, 1, "WebStar CLF/ELF<br>");
        return;
    }
    if (StartsWith(mLineBuf, "!!LOG_FORMAT ")) {
        mCurLogFormat = 1;
        DebugFormatName("WebStar LogFormat<br>");
        BuildFormatFromFields(13, 'T', mpWebStarFieldStrs, mWebStarFieldChars, 27, 1, '5', 'k');
        return;
    }
    if (StartsWith(mLineBuf, "#Fields:") && mCurLogFormat != 4 && mCurLogFormat != 9) {
        mCurLogFormat = 2;
        DebugFormatName("WebStar Fields<br>");
        BuildFormatFromFields(9, 'T', mpWebStarFieldStrs, mWebStarFieldChars, 27, 1, '3', 'r');
    }
}

static void GrokNetscapeLine() {
    if (strchr(mLineBuf, '\t') != nullptr) return;
    BuildFormatFromFields(7, 'S', mpNetscapeFieldStrs, mNetscapeFieldChars, 13, 1, 0, 0);
    mCurLogFormat = 7;
    DebugFormatName("Netscape<br>");
}

// ------------------------------------------------------------ field splitters

static void ResetFieldCursor() {
    mpLineEnd = mLineBuf;
    mpFieldStart = mpValidStart = mpValidEnd = mpNextFieldStart = mLineBuf;
    mValidLen = 0;
}

static void EmptyFieldAt(char* p) {
    mpValidStart = mpValidEnd = mpNextFieldStart = p;
    mValidLen = 0;
}

static void EndField(char* text, char* end) {
    mpValidStart = text;
    mpValidEnd = end;
    mValidLen = static_cast<int>(end - text);
}

// Spaces separate; a field opened by '"', '\'' or '[' runs to its closing
// mate. A closing character between an odd number of double quotes does not
// close, so quoted spaces inside brackets and plain fields are kept.
static void ParseField() {
    char* p = mpFieldStart;
    char* end = mpLineEnd;
    if (p >= end) {
        EmptyFieldAt(end);
        return;
    }
    char close = ' ';
    char* text = p;
    if (*p == '"') {
        close = '"';
        text = p + 1;
    } else if (*p == '\'') {
        close = '\'';
        text = p + 1;
    } else if (*p == '[') {
        close = ']';
        text = p + 1;
    }
    char* q = text;
    if (close == '"') {
        // No quote can be counted before the first one, which closes.
        q = static_cast<char*>(memchr(text, '"', static_cast<size_t>(end - text)));
        if (q == nullptr) q = end;
    } else {
        // Most plain and bracketed fields hold no quote at all: then the
        // first closing character ends the field.
        size_t span = static_cast<size_t>(end - text);
        char* first = static_cast<char*>(memchr(text, close, span));
        size_t before = first != nullptr ? static_cast<size_t>(first - text) : span;
        char* quote = static_cast<char*>(memchr(text, '"', before));
        q = quote != nullptr ? quote : (first != nullptr ? first : end);
        int quotes = 0;
        while (quote != nullptr && q < end) {
            char c = *q;
            if (c == close && (quotes & 1) == 0) break;
            if (c == '"') {
                quotes++;
                if (quotes & 1) {
                    // Inside quotes only the closing quote matters.
                    char* mate =
                        static_cast<char*>(memchr(q + 1, '"', static_cast<size_t>(end - q - 1)));
                    if (mate == nullptr) {
                        q = end;
                        break;
                    }
                    q = mate;
                    continue;
                }
            }
            q++;
        }
    }
    if (q >= end) {
        EndField(text, end);
        mpNextFieldStart = end;
        return;
    }
    *q = '\0';
    EndField(text, q);
    char* next = q + 1;
    if (close != ' ' && next < end && *next == ' ') next++;
    mpNextFieldStart = next;
}

static void ParseField_Tab() {
    char* p = mpFieldStart;
    char* end = mpLineEnd;
    while (p < end && *p == ' ') p++;
    if (p >= end) {
        EmptyFieldAt(end);
        return;
    }
    int quotes = 0;
    char* q = p;
    while (q < end) {
        char c = *q;
        if (c == '\t' && (quotes & 1) == 0) break;
        if (c == '"') quotes++;
        q++;
    }
    if (q < end) {
        *q = '\0';
        mpNextFieldStart = q + 1;
    } else {
        mpNextFieldStart = end;
    }
    if (q - p >= 2 && p[0] == '"' && q[-1] == '"') {
        q[-1] = '\0';
        EndField(p + 1, q - 1);
    } else {
        EndField(p, q);
    }
}

static void ParseField_Comma() {
    char* p = mpFieldStart;
    char* end = mpLineEnd;
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    if (p >= end) {
        EmptyFieldAt(end);
        return;
    }
    int quotes = 0;
    char* q = p;
    while (q < end) {
        char c = *q;
        if (c == ',' && (quotes & 1) == 0 && q + 1 < end && q[1] == ' ') break;
        if (c == '"') quotes++;
        q++;
    }
    if (q < end) {
        *q = '\0';
        mpNextFieldStart = q + 1;
    } else {
        mpNextFieldStart = end;
    }
    EndField(p, q);
}

static void SplitField(char sep) {
    if (sep == 'T')
        ParseField_Tab();
    else if (sep == 'C')
        ParseField_Comma();
    else
        ParseField();
}

// A hit's texts hold at most 243 characters.
static void CutField() {
    if (mValidLen > kMaxFieldLen) {
        mpValidStart[kMaxFieldLen] = '\0';
        mpValidEnd = mpValidStart + kMaxFieldLen;
        mValidLen = kMaxFieldLen;
    }
}

static void TrimFullRequest() {
    char* space = strchr(mpValidStart, ' ');
    if (space == nullptr) return;
    char* url = space + 1;
    char* second = strchr(url, ' ');
    if (second != nullptr) *second = '\0';
    mpValidStart = url;
    mValidLen = static_cast<int>(strlen(url));
    mpValidEnd = url + mValidLen;
}

static int TranslateWebStarResultCode() {
    if (mpValidStart[0] == 'O' && mpValidStart[1] == 'K') return 200;
    if (mpValidStart[0] == 'P' && mpValidStart[1] == 'R') return 403;
    return 404;
}

// An IPv6 address holds several ':' and no port can be told from it unless
// it is bracketed; only a single ':' introduces a port.
void TrimPort(char* text) {
    if (text == nullptr) return;
    if (text[0] == '[') {
        char* close = strchr(text, ']');
        if (close != nullptr) {
            size_t len = static_cast<size_t>(close - text - 1);
            memmove(text, text + 1, len);
            text[len] = '\0';
        }
        return;
    }
    char* colon = strchr(text, ':');
    if (colon == nullptr) return;
    if (strchr(colon + 1, ':') != nullptr) return;
    *colon = '\0';
}

void TrimTrailingDot(char* text) {
    if (text == nullptr || text[0] == '\0') return;
    size_t len = strlen(text);
    if (text[len - 1] == '.') text[len - 1] = '\0';
}

// ------------------------------------------------------------ line parsing

static void ClearHit(HitRecord* hit) {
    memset(hit, 0, sizeof *hit);
    hit->tm.tm_isdst = -1;
}

static char* AbsentIfDash(char* text) {
    if (text == nullptr || text[0] == '\0' || strcmp(text, DASH) == 0) return nullptr;
    return text;
}

// Routes the line in the buffer: 1 for a data line with a format in force,
// 0 for a comment, a header, or a line no format fits.
static int RouteLine() {
    char first = mLineBuf[0];
    if (first == '\0' || first == ';') return 0;
    if (first == '#') {
        GrokWebStarLine();
        GrokW3cLine();
        return 0;
    }
    if (first == '!' && mLineBuf[1] == '!') {
        GrokWebStarLine();
        return 0;
    }
    if (StartsWith(mLineBuf, "format=")) {
        GrokNetscapeLine();
        return 0;
    }
    if (!mFormatKnown && !GrokLineFormat()) return 0;
    return 1;
}

// Parses the data line in the buffer with the format in force into *hit
// (cleared first). 1 for a usable hit, 0 for a line to skip.
static int ParseLineInBuf(HitRecord* hit) {
    ClearHit(hit);
    mpLineEnd = mLineBuf + strlen(mLineBuf);
    mpFieldStart = mLineBuf;
    int hasDate = 0;
    int hasFullUrl = 0;
    int hasUrlParts = 0;
    int explicitHost = 0;
    char* dnsName = nullptr;
    char* address = nullptr;
    char* stem = nullptr;
    char* query = nullptr;
    for (const char* f = mKnownFormatBuf; *f != '\0'; f++) {
        if (mpFieldStart >= mpLineEnd) break;
        char code = *f;
        if (code == 'S' || code == 'T' || code == 'C') {
            mSepType = code;
            continue;
        }
        SplitField(mSepType);
        CutField();
        char* field = mpValidStart;
        switch (code) {
            case '0':
                ParseEpoch(field, &hit->tm);
                hasDate = 1;
                break;
            case '1':
                ParseDateTime1(field, &hit->tm);
                hasDate = 1;
                break;
            case '2':
                ParseDate2(field, &hit->tm);
                hasDate = 1;
                break;
            case '3':
                ParseDate3(field, &hit->tm);
                hasDate = 1;
                break;
            case '4':
                ParseDateTime4(field, &hit->tm);
                hasDate = 1;
                break;
            case '5':
                ParseDate5(field, &hit->tm);
                hasDate = 1;
                break;
            case '9':
                ParseTime9(field, &hit->tm);
                break;
            case 'a':
                hit->agent = field;
                break;
            case 'f':
                hit->referrer = field;
                break;
            case 'm':
                hit->realm = field;
                break;
            case 'w':
                hit->user = field;
                break;
            case 'c':
                hit->bytes = static_cast<uint32_t>(ReadLongTrunc(field));
                break;
            case 'r':
                hit->status = ReadLongTrunc(field);
                break;
            case 'k':
                if (hit->status == 0) hit->status = TranslateWebStarResultCode();
                break;
            case 'h':
                hit->host = field;
                explicitHost = 1;
                break;
            case 'n':
                if (field[0] != '-' && field[0] != '\0') dnsName = field;
                break;
            case 'p':
                if (field[0] != '-' && field[0] != '\0') address = field;
                break;
            case 'q':
                TrimFullRequest();
                hit->url = mpValidStart;
                hasFullUrl = 1;
                break;
            case 'u':
                hit->url = field;
                hasFullUrl = 1;
                break;
            case 'x':
                stem = field;
                hasUrlParts = 1;
                break;
            case 'e':
                query = field;
                hasUrlParts = 1;
                break;
            case 'v':
                if (strncmp(field, "W3SVC", 5) != 0) return 0;
                break;
            default:
                break;
        }
        mpFieldStart = mpNextFieldStart;
    }
    hit->referrer = AbsentIfDash(hit->referrer);
    hit->agent = AbsentIfDash(hit->agent);
    hit->realm = AbsentIfDash(hit->realm);
    hit->user = AbsentIfDash(hit->user);
    query = AbsentIfDash(query);
    if (!hasFullUrl && hasUrlParts) {
        if (stem != nullptr && query != nullptr) {
            FormatTextN(mFullUrlBuf, kFieldSize, "%s?%s", stem, query);
            hit->url = mFullUrlBuf;
        } else {
            hit->url = stem;
        }
    }
    if (hit->url != nullptr && hit->url[0] == ':') {
        for (char* p = hit->url; *p != '\0' && *p != '?'; p++) {
            if (*p == ':') *p = '/';
        }
    }
    if (!explicitHost) hit->host = dnsName != nullptr ? dnsName : address;
    TrimPort(hit->host);
    TrimTrailingDot(hit->host);
    if (!hasDate) return 0;
    if (!ConvertLineTime(&hit->tm, &hit->time)) return 0;
    if (hit->time == 0 || hit->time == -1) return 0;
    if (hit->url == nullptr || strcmp(hit->url, DASH) == 0) return 0;
    if (mCurLogFormat == 4 && hit->agent != nullptr) decode(hit->agent);
    return 1;
}

int DidudAze_ParseNextLine(HitRecord* hit) {
    for (;;) {
        ClearHit(hit);
        ReadLineFromBigBuf();
        if (mLineLen == 0) return 0;
        if (!RouteLine()) continue;
        if (ParseLineInBuf(hit)) return 1;
    }
}

int DidudAze_FeedLine(const char* line, size_t len, HitRecord* hit) {
    ClearHit(hit);
    if (len > static_cast<size_t>(kLineSize - 1)) len = kLineSize - 1;
    memcpy(mLineBuf, line, len);
    mLineBuf[len] = '\0';
    mLineLen = static_cast<int>(len);
    if (len == 0) return 0;
    if (!RouteLine()) return 0;
    return ParseLineInBuf(hit);
}

// ------------------------------------------------------- time conversions

static void ResetTimeCaches() {
    for (int i = 0; i < kHourCacheSize; i++) {
        mMktimeCache[i].key = -1;
        mLocalCache[i].key = -1;
    }
    mLastLocal = -1;
}

static int SameHour(const struct tm& a, const struct tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday &&
           a.tm_hour == b.tm_hour;
}

// Whether every second of the local hour that starts at `start` has the
// calendar fields of `fields` plus its minutes and seconds, and no second of
// it repeats in a neighbouring hour (a daylight-saving fall-back).
static int HourIsUniform(int64_t start, const struct tm& fields) {
    if (fields.tm_min != 0 || fields.tm_sec != 0) return 0;
    time_t probe = static_cast<time_t>(start + 3599);
    struct tm last;
    if (localtime_r(&probe, &last) == nullptr) return 0;
    if (!SameHour(fields, last) || last.tm_min != 59 || last.tm_sec != 59 ||
        last.tm_isdst != fields.tm_isdst || last.tm_gmtoff != fields.tm_gmtoff) {
        return 0;
    }
    struct tm other;
    probe = static_cast<time_t>(start - 3600);
    if (localtime_r(&probe, &other) == nullptr || SameHour(fields, other)) return 0;
    probe = static_cast<time_t>(start + 3600);
    if (localtime_r(&probe, &other) == nullptr || SameHour(fields, other)) return 0;
    return 1;
}

static void StoreLocalEntry(int64_t start, const struct tm& fields) {
    int slot = static_cast<int>((static_cast<uint64_t>(start) / 3600) % kHourCacheSize);
    mLocalCache[slot].key = 1;
    mLocalCache[slot].start = start;
    mLocalCache[slot].fields = fields;
    mLastLocal = slot;
    int slot2 = static_cast<int>((static_cast<uint64_t>(start + 3599) / 3600) % kHourCacheSize);
    if (slot2 != slot) mLocalCache[slot2] = mLocalCache[slot];
}

// mktime of *t read as local time; 0 when the library fails or the result
// does not fit a 32-bit time value. *t is normalised as mktime does.
static int LocalToTime(struct tm* t, int64_t* out) {
    if (t->tm_isdst == -1 && t->tm_sec >= 0 && t->tm_sec <= 59 && t->tm_min >= 0 &&
        t->tm_min <= 59 && t->tm_hour >= 0 && t->tm_hour <= 23 && t->tm_mday >= 1 &&
        t->tm_mday <= 31 && t->tm_mon >= 0 && t->tm_mon <= 11 && t->tm_year >= 0 &&
        t->tm_year <= 200) {
        int64_t key = ((static_cast<int64_t>(t->tm_year) * 12 + t->tm_mon) * 32 + t->tm_mday) * 24 +
                      t->tm_hour;
        HourEntry* e = &mMktimeCache[key % kHourCacheSize];
        if (e->key != key) {
            struct tm h = *t;
            h.tm_min = 0;
            h.tm_sec = 0;
            time_t r = mktime(&h);
            if (r != static_cast<time_t>(-1) && SameHour(h, *t) && HourIsUniform(r, h)) {
                e->key = key;
                e->start = r;
                e->fields = h;
                StoreLocalEntry(r, h);
            } else {
                e = nullptr;
            }
        }
        if (e != nullptr) {
            int64_t value = e->start + t->tm_min * 60 + t->tm_sec;
            if (value < INT32_MIN || value > INT32_MAX || value == -1) return 0;
            int min = t->tm_min;
            int sec = t->tm_sec;
            *t = e->fields;
            t->tm_min = min;
            t->tm_sec = sec;
            *out = value;
            return 1;
        }
    }
    time_t r = mktime(t);
    if (r == static_cast<time_t>(-1)) return 0;
    if (r < INT32_MIN || r > INT32_MAX) return 0;
    *out = r;
    return 1;
}

// localtime of value, through the cache of uniform hours.
static int TimeToLocal(int64_t value, struct tm* out) {
    const HourEntry* e = nullptr;
    if (mLastLocal >= 0) {
        const HourEntry& last = mLocalCache[mLastLocal];
        if (last.key == 1 && value >= last.start && value <= last.start + 3599) e = &last;
    }
    if (e == nullptr) {
        int slot = static_cast<int>((static_cast<uint64_t>(value) / 3600) % kHourCacheSize);
        const HourEntry& cand = mLocalCache[slot];
        if (cand.key == 1 && value >= cand.start && value <= cand.start + 3599) {
            e = &cand;
            mLastLocal = slot;
        }
    }
    if (e != nullptr) {
        int64_t offset = value - e->start;
        *out = e->fields;
        out->tm_min = static_cast<int>(offset / 60);
        out->tm_sec = static_cast<int>(offset % 60);
        return 1;
    }
    time_t v = static_cast<time_t>(value);
    if (localtime_r(&v, out) == nullptr) return 0;
    int64_t start = value - out->tm_min * 60 - out->tm_sec;
    struct tm head;
    time_t s = static_cast<time_t>(start);
    if (localtime_r(&s, &head) != nullptr && SameHour(head, *out) && HourIsUniform(start, head)) {
        StoreLocalEntry(start, head);
    }
    return 1;
}

// The end-of-line conversion: local time to a time value, plus the GMT
// offset, split again into local calendar fields. 0 when it fails.
static int ConvertLineTime(struct tm* t, int32_t* out) {
    int64_t value;
    if (!LocalToTime(t, &value)) return 0;
    value += mGmtOffset;
    if (value < INT32_MIN || value > INT32_MAX) return 0;
    if (!TimeToLocal(value, t)) return 0;
    *out = static_cast<int32_t>(value);
    return 1;
}

int32_t DidudAze_LocalToTime(struct tm* t) {
    int64_t value;
    if (!LocalToTime(t, &value)) return -1;
    return static_cast<int32_t>(value);
}

// --------------------------------------------------------- field parsers

// Reads a run of digits at p (stopping at end); the value wraps in 32 bits.
static const char* ReadDigits(const char* p, const char* end, int32_t* value) {
    uint32_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10u + static_cast<uint32_t>(*p - '0');
        p++;
    }
    *value = static_cast<int32_t>(v);
    return p;
}

static int IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtol in base 10 on a 64-bit long, truncated to 32 bits: blanks and a
// sign allowed, saturation at the range of long, 0 without digits.
static int32_t ReadLongTrunc(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) p++;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    uint64_t v = 0;
    const uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : INT64_MAX;
    int saturated = 0;
    while (*p >= '0' && *p <= '9') {
        unsigned d = static_cast<unsigned>(*p - '0');
        if (!saturated) {
            if (v > (limit - d) / 10)
                saturated = 1;
            else
                v = v * 10 + d;
        }
        p++;
    }
    if (saturated) v = limit;
    uint64_t result = negative ? (~v + 1) : v;
    return static_cast<int32_t>(static_cast<uint32_t>(result));
}

// strtoul on a 32-bit unsigned long: blanks and a sign allowed, a negative
// value negated in 32 bits, a value beyond 32 bits gives 4294967295.
static uint32_t ReadUlong32(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) p++;
    int negative = 0;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        p++;
    }
    uint64_t v = 0;
    int overflow = 0;
    while (*p >= '0' && *p <= '9') {
        if (!overflow) {
            v = v * 10 + static_cast<uint64_t>(*p - '0');
            if (v > UINT32_MAX) overflow = 1;
        }
        p++;
    }
    if (overflow) return UINT32_MAX;
    uint32_t r = static_cast<uint32_t>(v);
    return negative ? 0u - r : r;
}

int IntTotm_year(int y) {
    if (y < 0) return y;
    if (y >= 39 && y <= 138) return y;
    if (y <= 38) return y + 100;
    if (y >= 1900 && y <= 2038) return y - 1900;
    return y;
}

static int32_t Minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

static void AssignByOrder(struct tm* t, int order, const int32_t* n) {
    int day = 0;
    int month = 0;
    int year = 0;
    switch (order) {
        case 1:
            day = n[0];
            month = n[1];
            year = n[2];
            break;
        case 2:
            day = n[0];
            year = n[1];
            month = n[2];
            break;
        case 4:
            month = n[0];
            year = n[1];
            day = n[2];
            break;
        case 5:
            year = n[0];
            day = n[1];
            month = n[2];
            break;
        case 6:
            year = n[0];
            month = n[1];
            day = n[2];
            break;
        default:
            month = n[0];
            day = n[1];
            year = n[2];
            break;
    }
    t->tm_mday = day;
    t->tm_mon = Minus(month, 1);
    t->tm_year = IntTotm_year(year);
}

void GuessDateBestEffort(struct tm* t, const int32_t* triplet) {
    int order = mDateFormat;
    if (triplet[0] >= 90) order = 6;
    if (triplet[2] >= 90 && mDateFormat != 3 && mDateFormat != 1) order = 3;
    AssignByOrder(t, order, triplet);
}

void ParseDateOrTimeTriplet(const char* text, int32_t* triplet) {
    triplet[0] = triplet[1] = triplet[2] = 0;
    if (text == nullptr) return;
    const char* p = text;
    const char* end = text + strlen(text);
    while (p < end && *p == ' ') p++;
    if (p >= end) return;
    for (int i = 0; i < 3; i++) {
        p = ReadDigits(p, end, &triplet[i]);
        if (triplet[i] > 1899) triplet[i] -= 1900;
        if (p >= end) return;
        p++;
    }
}

// Reads up to three numbers, each followed by one separator of any kind.
// Returns the position after the separator that follows the third number.
static const char* ReadThreeNumbers(const char* p, const char* end, int32_t* n) {
    n[0] = n[1] = n[2] = 0;
    for (int i = 0; i < 3; i++) {
        p = ReadDigits(p, end, &n[i]);
        if (p >= end) return end;
        p++;
    }
    return p;
}

void ParseEpoch(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    int32_t v = static_cast<int32_t>(ReadUlong32(text));
    int32_t chosen = v;
    if (v < mEpochStart || v > mEpochEnd) {
        const uint32_t shift = 2085978496u;
        int32_t w = v < mEpochStart ? static_cast<int32_t>(static_cast<uint32_t>(v) - shift)
                                    : static_cast<int32_t>(static_cast<uint32_t>(v) + shift);
        if (w >= mEpochStart && w <= mEpochEnd) chosen = w;
    }
    time_t value = chosen;
    struct tm local;
    if (localtime_r(&value, &local) != nullptr) *t = local;
}

void ParseDateTime1(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    const char* end = text + strlen(text);
    int32_t day;
    const char* p = ReadDigits(text, end, &day);
    if (p >= end || *p != '/') return;
    p++;
    int month = -1;
    if (end - p >= 3) {
        for (int i = 0; i < 12; i++) {
            if (memcmp(p, mpMonthStrs[i], 3) == 0) {
                month = i;
                break;
            }
        }
    }
    if (month < 0) return;
    p = end - p >= 4 ? p + 4 : end;
    int32_t year;
    p = ReadDigits(p, end, &year);
    if (p < end && *p != ':') return;
    if (year > 1899) year -= 1900;
    int32_t hour = 0;
    int32_t min = 0;
    int32_t sec = 0;
    if (p < end) {
        p = ReadDigits(p + 1, end, &hour);
        if (p < end && *p != ':') return;
        if (p < end) {
            p = ReadDigits(p + 1, end, &min);
            if (p < end && *p != ':') return;
            if (p < end) ReadDigits(p + 1, end, &sec);
        }
    }
    t->tm_mday = day;
    t->tm_mon = month;
    t->tm_year = year;
    t->tm_hour = hour;
    t->tm_min = min;
    t->tm_sec = sec;
}

void ParseDate2(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    int32_t n[3];
    ReadThreeNumbers(text, text + strlen(text), n);
    GuessDateBestEffort(t, n);
}

void ParseDate3(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    int32_t n[3];
    ParseDateOrTimeTriplet(text, n);
    t->tm_mday = n[2];
    t->tm_mon = Minus(n[1], 1);
    t->tm_year = n[0];
}

void ParseDateTime4(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    const char* end = text + strlen(text);
    int32_t n[3];
    const char* rest = ReadThreeNumbers(text, end, n);
    GuessDateBestEffort(t, n);
    if (rest < end) {
        int32_t time3[3];
        ParseDateOrTimeTriplet(rest, time3);
        t->tm_hour = time3[0];
        t->tm_min = time3[1];
        t->tm_sec = time3[2];
    }
}

void ParseDate5(char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    char first = text[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
        ParseDate2(text, t);
        return;
    }
    char* end = text + strlen(text);
    if (end - text < 4 || text[3] != ',') return;
    char* p = end - text >= 5 ? text + 5 : end;
    int32_t day;
    p = const_cast<char*>(ReadDigits(p, end, &day));
    if (p < end && *p == ' ') {
        while (p < end && *p == ' ') p++;
    }
    int month = 0;
    if (end - p >= 3) {
        char name[4] = {p[0], p[1], p[2], '\0'};
        if (end - p > 3) p[3] = '\0';
        for (int i = 0; i < 12; i++) {
            if (strcasecmp(name, mpMonthStrs[i]) == 0) {
                month = i;
                break;
            }
        }
    }
    p = end - p >= 4 ? p + 4 : end;
    int32_t year;
    ReadDigits(p, end, &year);
    if (year > 1899) year -= 1900;
    t->tm_mday = day;
    t->tm_mon = month;
    t->tm_year = IntTotm_year(year);
}

void ParseTime9(const char* text, struct tm* t) {
    if (text == nullptr || text[0] == '\0') return;
    const char* end = text + strlen(text);
    int32_t hour;
    const char* p = ReadDigits(text, end, &hour);
    if (p >= end || *p != ':') return;
    int32_t min;
    p = ReadDigits(p + 1, end, &min);
    if (p < end && *p != ':') return;
    int32_t sec = 0;
    if (p < end) ReadDigits(p + 1, end, &sec);
    t->tm_hour = hour;
    t->tm_min = min;
    t->tm_sec = sec;
}

// ------------------------------------------------------------ date guessing

// Shape of a field: 'n' for a digit run, 'a' for a letter run, any other
// character as itself; at most 30 characters.
static void BuildShape(const char* text, char* shape) {
    int len = 0;
    char last = 0;
    for (const char* p = text; *p != '\0' && len < kShapeMax; p++) {
        char c = *p;
        char s;
        if (c >= '0' && c <= '9')
            s = 'n';
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            s = 'a';
        else
            s = c;
        if ((s == 'n' || s == 'a') && s == last) continue;
        shape[len++] = s;
        last = s;
    }
    shape[len] = '\0';
}

static int ParseTripletAndGuessType(const char* text, int32_t* triplet, int* yearPosition) {
    triplet[0] = triplet[1] = triplet[2] = 0;
    if (text == nullptr) return 0;
    const char* p = text;
    const char* end = text + strlen(text);
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    if (p >= end) return 0;
    int yearSeen = 0;
    char sep1 = 0;
    char sep2 = 0;
    int seps = 0;
    for (int i = 0; i < 3; i++) {
        p = ReadDigits(p, end, &triplet[i]);
        if (triplet[i] > 91) {
            yearSeen = 1;
            *yearPosition = i;
            if (triplet[i] > 1899) triplet[i] -= 1900;
        }
        if (p >= end) break;
        if (seps == 0)
            sep1 = *p;
        else
            sep2 = *p;
        seps++;
        p++;
    }
    if (yearSeen) return 1;
    if (sep1 == ':' || sep2 == ':') return 2;
    return sep1 == sep2 ? 1 : 2;
}

static void ParseGenericTriplet(const char* text, struct tm* t, int* dateFlag, int* timeFlag) {
    int32_t n[3];
    int yearPosition = 3;
    int kind = ParseTripletAndGuessType(text, n, &yearPosition);
    if (kind == 1) {
        int order = mDateFormat;
        if (yearPosition == 0) order = (n[1] > 12 && n[2] <= 12) ? 5 : 6;
        AssignByOrder(t, order, n);
        *dateFlag = 1;
    } else if (kind == 2) {
        int64_t later = static_cast<int64_t>(n[0]) * 3600 + static_cast<int64_t>(n[1]) * 60 + n[2];
        int64_t held = static_cast<int64_t>(t->tm_hour) * 3600 +
                       static_cast<int64_t>(t->tm_min) * 60 + t->tm_sec;
        if (!*timeFlag || later > held) {
            t->tm_hour = n[0];
            t->tm_min = n[1];
            t->tm_sec = n[2];
        }
        *timeFlag = 1;
    }
}

static int InGuessEpochWindow(uint32_t v) {
    // From 1990-01-01 to the end of the 32-bit range, counted from 1970 and
    // from 1904.
    const uint32_t kFrom1970 = 631152000u;
    const uint32_t kTo1970 = 2147483647u;
    const uint32_t kFrom1904 = 2713996800u;
    const uint32_t kTo1904 = 2147483647u + 2082844800u;
    return (v >= kFrom1970 && v <= kTo1970) || (v >= kFrom1904 && v <= kTo1904);
}

int32_t GuessDateTimeFromLine() {
    int tabs = 0;
    int commas = 0;
    for (const char* p = mLineBuf; *p != '\0'; p++) {
        if (*p == '\t')
            tabs++;
        else if (*p == ',')
            commas++;
    }
    char sep = commas > 14 ? 'C' : (tabs > 0 ? 'T' : 'S');
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_isdst = -1;
    int dateFlag = 0;
    int timeFlag = 0;
    mpLineEnd = mLineBuf + strlen(mLineBuf);
    mpFieldStart = mLineBuf;
    for (;;) {
        SplitField(sep);
        char* field = mpValidStart;
        if (mValidLen == 0) {
            if (mpNextFieldStart >= mpLineEnd) break;
            mpFieldStart = mpNextFieldStart;
            continue;
        }
        char shape[kShapeMax + 1];
        BuildShape(field, shape);
        int ends = 0;
        if (strcmp(shape, "n") == 0) {
            if (InGuessEpochWindow(ReadUlong32(field))) {
                ParseEpoch(field, &t);
                dateFlag = timeFlag = 1;
                ends = 1;
            }
        } else if (strcmp(shape, "n/a/n:n:n:n -n") == 0 || strcmp(shape, "n/a/n:n:n:n +n") == 0 ||
                   strcmp(shape, "n/a/n:n:n:n n") == 0) {
            ParseDateTime1(field, &t);
            dateFlag = timeFlag = 1;
            ends = 1;
        } else if (strcmp(shape, "n/n/n n:n:n") == 0) {
            ParseDateTime4(field, &t);
            dateFlag = timeFlag = 1;
            ends = 1;
        } else if (strcmp(shape, "a, n a n") == 0) {
            ParseDate5(field, &t);
            dateFlag = 1;
        } else if (strlen(shape) == 5 && shape[0] == 'n' && shape[2] == 'n' && shape[4] == 'n') {
            ParseGenericTriplet(field, &t, &dateFlag, &timeFlag);
        }
        if (ends) break;
        if (mpNextFieldStart >= mpLineEnd) break;
        mpFieldStart = mpNextFieldStart;
    }
    if (!dateFlag) return 0;
    time_t r = mktime(&t);
    if (r == static_cast<time_t>(-1) || r < INT32_MIN || r > INT32_MAX) return -1;
    return static_cast<int32_t>(r);
}

int32_t DidudAze_GuessLineTime(const char* line, size_t len) {
    if (len > static_cast<size_t>(kLineSize - 1)) len = kLineSize - 1;
    memcpy(mLineBuf, line, len);
    mLineBuf[len] = '\0';
    mLineLen = static_cast<int>(len);
    return GuessDateTimeFromLine();
}

}  // namespace tw
