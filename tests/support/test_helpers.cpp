#include "test_helpers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkReply>
#include <QTest>

#include <algorithm>

namespace testkit {

namespace detail {

void timedOut(std::chrono::milliseconds limit, const std::source_location &where)
{
    const QByteArray message = QByteArrayLiteral("the coroutine did not end within ")
            + QByteArray::number(qint64(limit.count())) + QByteArrayLiteral(" ms");
    QTest::qFail(message.constData(), where.file_name(), int(where.line()));
    throw RunTimedOut(message.toStdString());
}

} // namespace detail

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 128 && c.isPrint())
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

static QByteArray verbOf(const QNetworkReply &reply)
{
    switch (reply.operation()) {
    case QNetworkAccessManager::GetOperation: return "GET";
    case QNetworkAccessManager::PutOperation: return "PUT";
    case QNetworkAccessManager::PostOperation: return "POST";
    case QNetworkAccessManager::DeleteOperation: return "DELETE";
    case QNetworkAccessManager::HeadOperation: return "HEAD";
    default: return reply.request().attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

int requestsUnderWay(const QObject &client, const QByteArray &method, const QString &path)
{
    const auto replies = client.findChildren<QNetworkReply *>();
    return int(std::count_if(replies.cbegin(), replies.cend(), [&](const QNetworkReply *r) {
        return !r->isFinished() && (method.isEmpty() || verbOf(*r) == method) && r->url().path().endsWith(path);
    }));
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

} // namespace testkit
