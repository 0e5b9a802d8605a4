#include "translator.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace qly::translation {

namespace {

// Target codes and the Apertium modes that translate English into them, best first.
const std::pair<const char *, const char *> pairs[] = {
    {"es", "eng-spa"}, {"ca", "eng-cat"}, {"eo", "en-eo"}, {"gl", "en-gl"},
};

QJsonObject failure(const QString &detail)
{
    return QJsonObject{{QStringLiteral("error"), QJsonObject{{QStringLiteral("detail"), detail}}}};
}

QString marker(qsizetype n)
{
    return QStringLiteral("<!--qly:%1-->").arg(n);
}

// A filter of Apertium's run once over a text (the HTML deformatter and reformatter).
std::pair<QByteArray, QString> runFilter(const QString &program, const QByteArray &input, int timeoutMs)
{
    QProcess process;
    process.start(program, {});
    if (!process.waitForStarted(timeoutMs))
        return {{}, QStringLiteral("%1 could not be started: is Apertium installed?").arg(program)};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {{}, QStringLiteral("%1 did not finish").arg(program)};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("%1 failed").arg(program)};
    return {process.readAllStandardOutput(), {}};
}

} // namespace

Protected protectMarkup(const QString &html)
{
    static const QRegularExpression kept(
        QStringLiteral(
            R"(<!--.*?-->)"                                                           // comments
            R"(|<(span|b|i|u|a|p|div|s|mark)\b[^>]*>(?:\s|&nbsp;|&#160;|&#xa0;|\x{00A0})*</\1\s*>)" // blank elements
            R"(|<a\b[^>]*\bhref\s*=\s*["']#[^"']*["'][^>]*>[^<]*</a\s*>)"             // citation anchors
            R"(|<img\b[^>]*>)"),                                                        // pictures
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    Protected result;
    qsizetype at = 0;
    for (auto it = kept.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result.text += QStringView(html).mid(at, m.capturedStart() - at);
        result.text += marker(result.pieces.size());
        result.pieces << m.captured();
        at = m.capturedEnd();
    }
    result.text += QStringView(html).mid(at);
    return result;
}

QString restoreMarkup(const QString &text, const QStringList &pieces)
{
    static const QRegularExpression markers(QStringLiteral(R"(<!--qly:(\d+)-->)"));
    QString result;
    qsizetype at = 0;
    for (auto it = markers.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(text).mid(at, m.capturedStart() - at);
        const qsizetype n = m.captured(1).toLongLong();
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

void Engine::stop()
{
    if (!m_process)
        return;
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
    m_process->start(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("engine"), QStringLiteral("-n"), QString()});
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
            if (left == 0 || m_process->state() != QProcess::Running || !m_process->waitForReadyRead(static_cast<int>(left))) {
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

quint16 TranslationServer::start(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

QStringList TranslationServer::available() const
{
    QStringList codes;
    for (const auto &[code, mode] : pairs)
        if (QFile::exists(m_modes + QLatin1Char('/') + QLatin1String(mode) + QStringLiteral(".mode")))
            codes << QLatin1String(code);
    return codes;
}

std::pair<QString, QString> TranslationServer::translateHtml(const QString &mode, const QString &html)
{
    const Protected kept = protectMarkup(html);
    auto [deformatted, error] = runFilter(QStringLiteral("apertium-deshtml"), kept.text.toUtf8(), m_timeoutMs);
    if (!error.isEmpty())
        return {{}, error};
    auto &engine = m_engines[mode];
    if (!engine)
        engine = std::make_unique<Engine>(m_modes + QLatin1Char('/') + mode + QStringLiteral(".mode"));
    auto [translated, failed] = engine->translate(deformatted, m_timeoutMs);
    if (!failed.isEmpty())
        return {{}, failed};
    auto [reformatted, lost] = runFilter(QStringLiteral("apertium-rehtml"), translated, m_timeoutMs);
    if (!lost.isEmpty())
        return {{}, lost};
    return {restoreMarkup(QString::fromUtf8(reformatted), kept.pieces), {}};
}

std::pair<int, QJsonObject> TranslationServer::answer(const QByteArray &method, const QByteArray &body)
{
    if (method != "POST")
        return {405, failure(QStringLiteral("Texts are sent for translation with POST"))};
    if (body.size() > m_maxRequestBytes)
        return {413, failure(QStringLiteral("The text is too long to translate here (at most %1 MB)").arg(m_maxRequestBytes >> 20))};
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject request = document.object();
    if (!document.isObject() || !request.value(QStringLiteral("q")).isString() ||
        !request.value(QStringLiteral("target")).isString())
        return {400, failure(QStringLiteral("A translation request needs \"q\" and \"target\""))};
    const QString source = request.value(QStringLiteral("source")).toString(QStringLiteral("en"));
    const QString format = request.value(QStringLiteral("format")).toString(QStringLiteral("html"));
    if (source != QLatin1String("en"))
        return {400, failure(QStringLiteral("Only English texts can be translated here"))};
    if (format != QLatin1String("html") && format != QLatin1String("text"))
        return {400, failure(QStringLiteral("The format must be \"html\" or \"text\""))};
    const QString target = request.value(QStringLiteral("target")).toString();
    const QString text = request.value(QStringLiteral("q")).toString();
    QString mode;
    for (const auto &[code, name] : pairs)
        if (target == QLatin1String(code) &&
            QFile::exists(m_modes + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".mode")))
            mode = QLatin1String(name);
    if (target == QLatin1String("en"))
        return {200, QJsonObject{{QStringLiteral("data"),
                                  QJsonObject{{QStringLiteral("translations"),
                                               QJsonArray{QJsonObject{{QStringLiteral("translatedText"), text}}}}}}}};
    if (mode.isEmpty())
        return {400, failure(QStringLiteral("Translation into \"%1\" is not available on this machine (available: %2)")
                                 .arg(target, available().join(QStringLiteral(", "))))};
    // Plain text goes through the same path, escaped on the way in and unescaped on the way out.
    const QString html = format == QLatin1String("text") ? text.toHtmlEscaped() : text;
    auto [translated, error] = translateHtml(mode, html);
    if (!error.isEmpty())
        return {500, failure(error)};
    if (format == QLatin1String("text")) {
        translated.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        translated.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        translated.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    }
    return {200, QJsonObject{{QStringLiteral("data"),
                              QJsonObject{{QStringLiteral("translations"),
                                           QJsonArray{QJsonObject{{QStringLiteral("translatedText"), translated},
                                                                  {QStringLiteral("detectedSourceLanguage"), source}}}}}}}};
}

QJsonObject TranslationServer::languages() const
{
    QJsonArray list{QJsonObject{{QStringLiteral("language"), QStringLiteral("en")}}};
    for (const QString &code : available())
        list.append(QJsonObject{{QStringLiteral("language"), code}});
    return QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("languages"), list}}}};
}

bool TranslationServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    if (request.method() == QHttpServerRequest::Method::Get && request.url().path().endsWith(QLatin1String("/languages"))) {
        makeResponder(request, socket).write(QJsonDocument(languages()), QHttpServerResponder::StatusCode::Ok);
        return true;
    }
    const QByteArray method = request.method() == QHttpServerRequest::Method::Post ? QByteArrayLiteral("POST")
                                                                                   : QByteArrayLiteral("OTHER");
    const auto [status, reply] = answer(method, request.body());
    makeResponder(request, socket).write(QJsonDocument(reply), static_cast<QHttpServerResponder::StatusCode>(status));
    return true;
}

void TranslationServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    handleRequest(request, socket);
}

} // namespace qly::translation
