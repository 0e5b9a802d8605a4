// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "translator.h"
#include "common/head_guard.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent>

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <memory>

namespace qly::translation {

namespace {

// Each target and the Apertium modes that take English into it, best first: a direct pair, or
// English into Spanish (or Catalan) and that language on into the target. A chained route reads
// less well than a direct one, and says through which language it goes.
struct Route {
    const char *code;
    QList<const char *> modes;
    const char *through; // nullptr for a direct pair
};
const Route routes[] = {
    {"es", {"eng-spa"}, nullptr},         {"ca", {"eng-cat"}, nullptr},
    {"eo", {"en-eo"}, nullptr},           {"gl", {"en-gl"}, nullptr},
    {"fr", {"eng-spa", "es-fr"}, "es"},   {"pt", {"eng-spa", "es-pt"}, "es"},
    {"it", {"eng-spa", "spa-ita"}, "es"}, {"it", {"eng-cat", "cat-ita"}, "ca"},
    {"oc", {"eng-spa", "es-oc"}, "es"},   {"ast", {"eng-spa", "spa-ast"}, "es"},
    {"an", {"eng-spa", "spa-arg"}, "es"}, {"gl", {"eng-spa", "es-gl"}, "es"},
    {"eo", {"eng-spa", "es-eo"}, "es"},   {"ro", {"eng-spa", "es-ro"}, "es"},
    {"pt", {"eng-cat", "cat-por"}, "ca"}, {"fr", {"eng-cat", "cat-fra"}, "ca"},
};

QJsonObject failure(const QString &detail)
{
    return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("detail"), detail}}}};
}

// The number is an index into Protected::pieces. The form has to stay in step with the pattern in
// restoreMarkup(), or the pieces are not found again.
QString marker(qsizetype n)
{
    return QStringLiteral("<!--qly:%1-->").arg(n);
}

// A filter of Apertium's run once over a text (the HTML deformatter and reformatter).
std::pair<QByteArray, QString> runFilter(const QString &program, const QByteArray &input, int timeoutMs)
{
    // The second value is the error, and an empty one means success; callers must test that and
    // not the output, which may rightly be empty.
    QProcess process;
    process.start(program, {});
    if (!process.waitForStarted(timeoutMs))
        return {{}, QStringLiteral("%1 could not be started: is Apertium installed?").arg(program)};
    process.write(input);
    // The filter sees the end of its input only once this channel is closed; one that reads to the
    // end would otherwise wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill() only asks for the end; this waits for it, so that the QProcess is not destroyed
        // while its program still runs.
        process.waitForFinished(1000);
        return {{}, QStringLiteral("%1 did not finish").arg(program)};
    }
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("%1 failed").arg(program)};
    return {process.readAllStandardOutput(), {}};
}

} // namespace

namespace {

bool blankChar(QChar c)
{
    return c.isSpace() || c == QChar::Nbsp;
}

// A scan over the page that looks at each character a bounded number of times, so a hostile
// page (thousands of "<a " before one ">") costs time in proportion to its length. A tag is the
// text from a "<" to the next ">" with no other "<" in between.
class MarkupScanner {
public:
    explicit MarkupScanner(const QString &html) : m_html(html), m_n(html.size()) {}

    // The length of a piece to set aside that starts at `at` (a "<"), or 0.
    qsizetype pieceAt(qsizetype at)
    {
        // The length takes in the three characters of "-->". For "<!--x-->" at 0 the end is found
        // at 5, and 5 + 3 - 0 gives 8. A comment without an end gives 0 and stays in the text.
        if (m_html.mid(at, 4) == QLatin1String("<!--")) {
            const qsizetype end = commentEndAfter(at + 4);
            return end < 0 ? 0 : end + 3 - at;
        }
        const qsizetype close = tagEnd(at);
        if (close < 0)
            return 0;
        // The text between the angle brackets: for "<b>" at 0, close is 2 and this is "b".
        const QStringView tag = QStringView(m_html).mid(at + 1, close - at - 1);
        const QString name = tagName(tag);
        // A picture has no content or closing tag to look for, so the piece ends with the tag
        // itself.
        if (name == QLatin1String("img"))
            return close + 1 - at;
        static const QStringList blankable{QStringLiteral("span"), QStringLiteral("b"), QStringLiteral("i"),
                                           QStringLiteral("u"),    QStringLiteral("a"), QStringLiteral("p"),
                                           QStringLiteral("div"),  QStringLiteral("s"), QStringLiteral("mark")};
        // A closing tag also ends here: "</b>" gives "/b", whose name is empty because "/" is
        // neither a letter nor a digit.
        if (!blankable.contains(name))
            return 0;
        // An element holding nothing but blanks.
        qsizetype inner = close + 1;
        // Steps over blanks written as characters or as entities, in any mixture, and stops at the
        // first thing that is neither.
        while (inner < m_n) {
            if (blankChar(m_html[inner])) {
                ++inner;
                continue;
            }
            bool entity = false;
            for (const char *e : {"&nbsp;", "&#160;", "&#xa0;"})
                if (m_html.mid(inner, qsizetype(strlen(e))).compare(QLatin1String(e), Qt::CaseInsensitive) == 0) {
                    inner += qsizetype(strlen(e));
                    entity = true;
                    break;
                }
            if (!entity)
                break;
        }
        // With "<b>&nbsp;</b>" at 0, inner goes from 3 to 9 and the closing tag ends at 13, so all
        // 13 characters are one piece. An element with nothing inside, such as "<p></p>", counts
        // too. Zero can stand for "no closing tag" because a real end lies past its "<".
        if (const qsizetype end = closingTagEnd(inner, name); end > 0)
            return end - at;
        // A citation anchor: <a ... href="#..."> text without markup </a>.
        if (name == QLatin1String("a") && citationHref(tag)) {
            // Starts again from the end of the opening tag, as inner stopped at the first visible
            // character. In <a href="#n1">[1]</a> the text runs up to "</a>" and the whole anchor
            // is set aside; if another tag comes first, closingTagEnd() gives 0 and the anchor
            // stays in the text.
            qsizetype text = close + 1;
            while (text < m_n && m_html[text] != QLatin1Char('<'))
                ++text;
            if (const qsizetype end = closingTagEnd(text, name); end > 0)
                return end - at;
        }
        return 0;
    }

private:
    // The position of the ">" that ends the tag starting at `at`, or -1.
    qsizetype tagEnd(qsizetype at)
    {
        if (m_close <= at)
            m_close = indexAfter(QLatin1Char('>'), at + 1);
        if (m_open <= at)
            m_open = indexAfter(QLatin1Char('<'), at + 1);
        if (m_close >= m_n || m_open < m_close)
            return -1;
        return m_close;
    }
    qsizetype indexAfter(QChar c, qsizetype from) const
    {
        const qsizetype found = m_html.indexOf(c, from);
        return found < 0 ? m_n : found;
    }
    // The position of the next "-->" at or after `from`, or -1; remembered, so that a page of
    // many "<!--" without an end is read once.
    qsizetype commentEndAfter(qsizetype from)
    {
        if (m_noCommentEnd)
            return -1;
        if (m_commentEnd < from) {
            m_commentEnd = m_html.indexOf(QLatin1String("-->"), from);
            if (m_commentEnd < 0) {
                m_noCommentEnd = true;
                return -1;
            }
        }
        return m_commentEnd;
    }
    static QString tagName(QStringView tag)
    {
        qsizetype end = 0;
        while (end < tag.size() && tag[end].isLetterOrNumber())
            ++end;
        // The name ends where a word does (an underscore would go on with it).
        if (end == 0 || (end < tag.size() && tag[end] == QLatin1Char('_')))
            return {};
        return tag.left(end).toString().toLower();
    }
    // An href whose value begins with "#".
    static bool citationHref(QStringView tag)
    {
        for (qsizetype at = tag.indexOf(QLatin1String("href"), 0, Qt::CaseInsensitive); at >= 0;
             at = tag.indexOf(QLatin1String("href"), at + 4, Qt::CaseInsensitive)) {
            if (at > 0 && !tag[at - 1].isSpace())
                continue;
            qsizetype i = at + 4;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            if (i >= tag.size() || tag[i] != QLatin1Char('='))
                continue;
            ++i;
            while (i < tag.size() && tag[i].isSpace())
                ++i;
            if (i + 1 < tag.size() && (tag[i] == QLatin1Char('"') || tag[i] == QLatin1Char('\'')) &&
                tag[i + 1] == QLatin1Char('#'))
                return true;
        }
        return false;
    }
    // The end (one past ">") of "</name" + blanks + ">" right at `at`, or 0.
    qsizetype closingTagEnd(qsizetype at, const QString &name) const
    {
        if (m_html.mid(at, 2) != QLatin1String("</") ||
            m_html.mid(at + 2, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            return 0;
        qsizetype i = at + 2 + name.size();
        while (i < m_n && m_html[i].isSpace())
            ++i;
        return i < m_n && m_html[i] == QLatin1Char('>') ? i + 1 : 0;
    }

    // A reference and not a copy: the page must outlive the scanner and stay unchanged, since the
    // remembered positions are indexes into it.
    const QString &m_html;
    qsizetype m_n;
    qsizetype m_close = -1;
    qsizetype m_open = -1;
    qsizetype m_commentEnd = -1;
    bool m_noCommentEnd = false;
};

} // namespace

// Example: "A<b> </b>B" becomes "A<!--qly:0-->B" with the one piece "<b> </b>". A comment in the
// page that already looks like a marker is itself set aside, so it cannot be mistaken for one of
// the markers made here.
Protected protectMarkup(const QString &html)
{
    Protected result;
    MarkupScanner scanner(html);
    qsizetype copied = 0;
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        const qsizetype length = scanner.pieceAt(at);
        // Nothing is copied here: `copied` stays behind, and the tag goes into the text with the
        // next stretch.
        if (length == 0)
            continue;
        result.text += QStringView(html).mid(copied, at - copied);
        result.text += marker(result.pieces.size());
        result.pieces << html.mid(at, length);
        copied = at + length;
        // The loop searches from at + 1, so this makes it go on exactly at `copied` and find a
        // piece that follows directly. It also keeps the inside of the piece from being scanned.
        at = copied - 1;
    }
    result.text += QStringView(html).mid(copied);
    return result;
}

// The pieces are put in as they are and not searched for markers, so one that looks like a marker
// comes back unchanged.
QString restoreMarkup(const QString &text, const QStringList &pieces)
{
    static const QRegularExpression markers(QStringLiteral(R"(<!--qly:(\d+)-->)"));
    QString result;
    qsizetype at = 0;
    for (auto it = markers.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(at, m.capturedStart() - at);
        const qsizetype n = m.captured(1).toLongLong();
        // The piece is looked up by its number, not by the order of arrival, so markers moved by
        // the translation still bring back their own markup. A number beyond the list is replaced
        // by nothing.
        result += n < pieces.size() ? pieces[n] : QString();
        at = m.capturedEnd();
    }
    result += QStringView(text).mid(at);
    return result;
}

// ------------------------------------------------------------------ Engine

Engine::~Engine()
{
    stop();
}

// Must run on the thread that started the process. Calling it without a process does nothing, and
// afterwards m_process is empty, so the next ensureRunning() starts a new one.
void Engine::stop()
{
    if (!m_process)
        return;
    // The end of the input lets the pipeline finish by itself; it is killed only if it has not
    // done so within a second.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(1000)) {
        m_process->kill();
        m_process->waitForFinished(1000);
    }
    m_process.reset();
}

bool Engine::ensureRunning(QString *error)
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    m_process.reset();
    // The mode's pipeline with every stage flushing at each NUL.
    QProcess mode;
    mode.start(QStringLiteral("apertium-wblank-mode"), {QStringLiteral("-z"), m_modeFile});
    if (!mode.waitForFinished(5000) || mode.exitCode() != 0) {
        *error = QStringLiteral("The language pair %1 could not be read").arg(m_modeFile);
        return false;
    }
    const QString script = QString::fromUtf8(mode.readAllStandardOutput()).trimmed();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // $1: the generator's option (-n: no marks on unknown words); $2: the tagger's (none).
    m_process->start(QStringLiteral("bash"),
                     {QStringLiteral("-c"), script, QStringLiteral("engine"), QStringLiteral("-n"), QString()});
    if (!m_process->waitForStarted(5000)) {
        *error = QStringLiteral("The translation engine could not be started");
        m_process.reset();
        return false;
    }
    return true;
}

std::pair<QByteArray, QString> Engine::translate(const QByteArray &deformatted, int timeoutMs)
{
    QString error;
    if (!ensureRunning(&error))
        return {{}, error};
    QByteArray input = deformatted;
    input.replace('\0', ' ');
    input.append('\0');
    m_process->write(input);
    QByteArray output;
    QDeadlineTimer deadline(timeoutMs);
    while (!output.contains('\0')) {
        if (m_process->bytesAvailable() == 0) {
            const qint64 left = deadline.remainingTime();
            if (left == 0 || m_process->state() != QProcess::Running ||
                !m_process->waitForReadyRead(static_cast<int>(left))) {
                stop(); // a stalled or dead pipeline starts afresh with the next request
                return {{}, QStringLiteral("The translation engine did not answer")};
            }
        }
        output += m_process->readAllStandardOutput();
    }
    // One text in, one out: anything after the NUL would belong to no request.
    output.truncate(output.indexOf('\0'));
    return {output, {}};
}

// ------------------------------------------------------------------ server

TranslationServer::TranslationServer(QString modesDirectory, qint64 maxRequestBytes, int timeoutMs)
    : m_modes(std::move(modesDirectory)), m_maxRequestBytes(maxRequestBytes), m_timeoutMs(timeoutMs)
{
}

quint16 TranslationServer::start(quint16 port, int requestMs)
{
    // The request carries the text as JSON: a little room over the text's own cap. Only the
    // reader's program is answered, known by the same two headers as at the publisher's server.
    auto *guard = new servers::HeadGuardedServer(
        m_maxRequestBytes + 64 * 1024,
        QStringLiteral("The text is too long to translate here (at most %1 MB)").arg(m_maxRequestBytes >> 20), this,
        requestMs);
    if (!guard->listen(QHostAddress::LocalHost, port)) {
        delete guard;
        return 0;
    }
    bind(guard);
    return guard->serverPort();
}

std::optional<TranslationServer::Chain> TranslationServer::routeTo(const QString &target) const
{
    for (const Route &route : routes) {
        if (target != QLatin1String(route.code))
            continue;
        Chain chain;
        for (const char *mode : route.modes)
            chain.modes << QLatin1String(mode);
        chain.through = route.through ? QString::fromLatin1(route.through) : QString();
        const bool installed = std::all_of(chain.modes.begin(), chain.modes.end(), [this](const QString &mode) {
            return QFile::exists(m_modes + QLatin1Char('/') + mode + QStringLiteral(".mode"));
        });
        if (installed)
            return chain;
    }
    return std::nullopt;
}

QStringList TranslationServer::available() const
{
    QStringList codes;
    for (const Route &route : routes)
        if (const QString code = QLatin1String(route.code); !codes.contains(code) && routeTo(code))
            codes << code;
    return codes;
}

TranslationServer::~TranslationServer()
{
    // Each engine's process belongs to its pair's thread: it is stopped there.
    for (auto &[mode, worker] : m_workers) {
        auto *engines = new std::vector<std::unique_ptr<Engine>>(std::move(m_engines[mode]));
        QtConcurrent::run(worker.get(), [engines] { delete engines; }).waitForFinished();
        worker->waitForDone();
    }
}

QThreadPool *TranslationServer::workerFor(const QString &mode)
{
    auto &worker = m_workers[mode];
    if (!worker) {
        worker = std::make_unique<QThreadPool>();
        worker->setMaxThreadCount(1);
        worker->setExpiryTimeout(-1); // the engines' processes stay with one thread
        // A chain has its own engine for each of its pairs: it never waits for another route.
        auto &engines = m_engines[mode];
        for (const QString &pair : mode.split(QLatin1Char('+')))
            engines.push_back(std::make_unique<Engine>(m_modes + QLatin1Char('/') + pair + QStringLiteral(".mode")));
    }
    return worker.get();
}

std::pair<QString, QString> TranslationServer::translateHtml(const QString &mode, const QString &html,
                                                             QDeadlineTimer deadline)
{
    auto left = [&deadline] { return static_cast<int>(std::max<qint64>(1, deadline.remainingTime())); };
    const Protected kept = protectMarkup(html);
    auto [deformatted, error] = runFilter(QStringLiteral("apertium-deshtml"), kept.text.toUtf8(), left());
    if (!error.isEmpty())
        return {{}, error};
    // Each pair of the chain takes the stream the one before it gave, still in the deformatter's
    // form: the markup is read once and written once, whatever the number of pairs.
    QByteArray translated = deformatted;
    for (const std::unique_ptr<Engine> &engine : m_engines.at(mode)) { // made with the route's thread
        auto [next, failed] = engine->translate(translated, left());
        if (!failed.isEmpty())
            return {{}, failed};
        translated = next;
    }
    auto [reformatted, lost] = runFilter(QStringLiteral("apertium-rehtml"), translated, left());
    if (!lost.isEmpty())
        return {{}, lost};
    return {restoreMarkup(QString::fromUtf8(reformatted), kept.pieces), {}};
}

std::variant<TranslationServer::Reply, TranslationServer::Job> TranslationServer::prepare(const QByteArray &method,
                                                                                          const QByteArray &body) const
{
    if (method != "POST")
        return Reply{405, failure(QStringLiteral("Texts are sent for translation with POST"))};
    if (body.size() > m_maxRequestBytes)
        return Reply{
            413,
            failure(
                QStringLiteral("The text is too long to translate here (at most %1 MB)").arg(m_maxRequestBytes >> 20))};
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject request = document.object();
    if (!document.isObject() || !request.value(QStringLiteral("q")).isString() ||
        !request.value(QStringLiteral("target")).isString())
        return Reply{400, failure(QStringLiteral("A translation request needs \"q\" and \"target\""))};
    const QString source = request.value(QStringLiteral("source")).toString(QStringLiteral("en"));
    const QString format = request.value(QStringLiteral("format")).toString(QStringLiteral("html"));
    if (source != QLatin1String("en"))
        return Reply{400, failure(QStringLiteral("Only English texts can be translated here"))};
    if (format != QLatin1String("html") && format != QLatin1String("text"))
        return Reply{400, failure(QStringLiteral("The format must be \"html\" or \"text\""))};
    const QString target = request.value(QStringLiteral("target")).toString();
    const QString text = request.value(QStringLiteral("q")).toString();
    const std::optional<Chain> chain = routeTo(target);
    const QString mode = chain ? chain->modes.join(QLatin1Char('+')) : QString();
    if (target == QLatin1String("en"))
        return Reply{200,
                     QJsonObject{{QStringLiteral("data"),
                                  QJsonObject{{QStringLiteral("translations"),
                                               QJsonArray{QJsonObject{{QStringLiteral("translatedText"), text}}}}}}}};
    if (mode.isEmpty())
        return Reply{400,
                     failure(QStringLiteral("Translation into \"%1\" is not available on this machine (available: %2)")
                                 .arg(target, available().join(QStringLiteral(", "))))};
    // Plain text goes through the same path, escaped on the way in and unescaped on the way out.
    const bool plain = format == QLatin1String("text");
    return Job{mode, plain ? text.toHtmlEscaped() : text, plain, source};
}

TranslationServer::Reply TranslationServer::run(const Job &job)
{
    const QDeadlineTimer deadline(m_timeoutMs);
    auto [translated, error] = translateHtml(job.mode, job.html, deadline);
    if (!error.isEmpty() && deadline.hasExpired())
        return {
            503,
            failure(
                QStringLiteral("The translation took longer than %1 seconds and was stopped").arg(m_timeoutMs / 1000))};
    if (!error.isEmpty())
        return {500, failure(error)};
    if (job.plainText) {
        translated.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        translated.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        translated.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    return {200, QJsonObject{
                     {QStringLiteral("data"),
                      QJsonObject{{QStringLiteral("translations"),
                                   QJsonArray{QJsonObject{{QStringLiteral("translatedText"), translated},
                                                          {QStringLiteral("detectedSourceLanguage"), job.source}}}}}}}};
}

// Blocks the caller until the translation is done, whereas handleRequest() returns at once. It may
// add to the maps through workerFor(), so it belongs on the server's thread.
std::pair<int, QJsonObject> TranslationServer::answer(const QByteArray &method, const QByteArray &body)
{
    std::variant<Reply, Job> prepared = prepare(method, body);
    if (auto *reply = std::get_if<Reply>(&prepared))
        return *reply;
    const Job job = std::get<Job>(prepared);
    // On the pair's own thread, as every use of its engine.
    return QtConcurrent::run(workerFor(job.mode), [this, job] { return run(job); }).result();
}

QJsonObject TranslationServer::languages() const
{
    QJsonArray list{QJsonObject{{QStringLiteral("language"), QStringLiteral("en")}}};
    for (const QString &code : available()) {
        QJsonObject language{{QStringLiteral("language"), code}};
        // A language reached through another one says so ("through": "es").
        if (const std::optional<Chain> chain = routeTo(code); chain && !chain->through.isEmpty())
            language.insert(QStringLiteral("through"), chain->through);
        list.append(language);
    }
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("languages"), list}}}};
}

bool TranslationServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    servers::requestArrived(socket);
    if (request.method() == QHttpServerRequest::Method::Get &&
        request.url().path().endsWith(QLatin1String("/languages"))) {
        makeResponder(request, socket).write(QJsonDocument(languages()), QHttpServerResponder::StatusCode::Ok);
        socket->disconnectFromHost();
        return true;
    }
    const QByteArray method = request.method() == QHttpServerRequest::Method::Post ? QByteArrayLiteral("POST")
                                                                                   : QByteArrayLiteral("OTHER");
    std::variant<Reply, Job> prepared = prepare(method, request.body());
    if (auto *reply = std::get_if<Reply>(&prepared)) {
        makeResponder(request, socket)
            .write(QJsonDocument(reply->second), static_cast<QHttpServerResponder::StatusCode>(reply->first));
        socket->disconnectFromHost(); // one request per connection: the next one is vetted afresh
        return true;
    }
    // The pair's thread translates; this thread goes on serving. The answer is written when it
    // is ready, if the reader's program still waits for it.
    const Job job = std::get<Job>(prepared);
    // A request whose connection has gone (closed by its client, or for room) before its turn
    // comes is not translated: nobody would read it, and it would hold back the pair's queue.
    auto abandoned = std::make_shared<std::atomic_bool>(false);
    connect(socket, &QTcpSocket::disconnected, this, [abandoned] { *abandoned = true; });
    QPointer<QTcpSocket> target(socket);
    auto *watcher = new QFutureWatcher<Reply>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, target] {
        const Reply reply = watcher->result();
        watcher->deleteLater();
        if (!target)
            return;
        const QByteArray body = QJsonDocument(reply.second).toJson(QJsonDocument::Compact);
        target->write("HTTP/1.1 " + QByteArray::number(reply.first) + (reply.first == 200 ? " OK" : " Error") +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        target->disconnectFromHost();
    });
    watcher->setFuture(QtConcurrent::run(workerFor(job.mode), [this, job, abandoned] {
        if (*abandoned)
            return Reply{503, failure(QStringLiteral("The request was given up before its turn"))};
        return run(job);
    }));
    return true;
}

// Gives a request that reaches this handler the same treatment, so both ways in follow the same
// rules.
void TranslationServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

} // namespace qly::translation
