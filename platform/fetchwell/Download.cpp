/*
 * Fetches one http or https address into a staged copy of the target file while a modal progress
 * dialog shows the transfer, then chooses a result code and a message for the user. The address
 * and the target are checked first, so nothing is fetched for a bad address or a refused target.
 * Each chunk from the network reply is written to the staged file as it arrives. A local event
 * loop waits until the reply finishes. The lambdas share the counters and flags declared in
 * download() by reference. The staged file is committed only when every check passes, and it is
 * released after the reply so a failed download never replaces the target.
 */
#include "Download.h"

#include "Satellite.h"

#include "platform/AtomicFile.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMovie>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <memory>

namespace fetchwell {
namespace {

// Given to setTransferTimeout, which aborts the reply when no bytes move for this many
// milliseconds.
constexpr int kNoDataTimeoutMs = 30000;

// Control and resource ids of the satellite.
enum : unsigned {
  kDialog = 124, kAnimation = 126, kCtlAnimation = 1000, kCtlStatus = 1001, kCtlFile = 1002,
  kCtlProgress = 1003, kCtlTimeLeft = 1004, kCtlSpeed = 1005, kCtlCancel = 2,
  kStrOfTotal = 102, kStrConnected = 103, kStrConnecting = 106, kStrRedirected = 107, kStrInvalidUrl = 109,
  kStrDownloadError = 110, kStrConnectError = 111, kStrNoResponse = 112, kStrNoHttpResponse = 113,
  kStrTransferError = 114, kStrPercentDone = 115, kStrSeconds = 118, kStrMinutes = 119,
  kStrMinutesSeconds = 120, kStrBytes = 121, kStrKilobytes = 123, kStrMegabytes = 125, kStrCopied = 127,
  kStrBytesPerSecond = 128, kStrKilobytesPerSecond = 129, kStrCannotOpen = 131, kStrInterrupted = 132,
  kStrTitle = 57344,
};

void showMessage(const Satellite& sat, QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, sat.string(kStrTitle), text, QMessageBox::Ok, parent);
  box.exec();
}

// Example: 900 gives bytes, 1536 gives 1 kilobyte (integer division), 3145728 gives megabytes as
// "3,0", because the French locale uses a comma for the decimal.
QString sizeText(const Satellite& sat, qint64 bytes) {
  const QLocale french(QLocale::French);
  if (bytes < 1024) return sat.format(kStrBytes, french.toString(bytes));
  if (bytes < 1024 * 1024) return sat.format(kStrKilobytes, french.toString(bytes / 1024));
  return sat.format(kStrMegabytes, french.toString(double(bytes) / (1024 * 1024), 'f', 1));
}

// Example: 45 gives seconds, 120 gives 2 minutes, 125 gives 2 minutes and 5 seconds.
QString timeText(const Satellite& sat, qint64 seconds) {
  if (seconds < 60) return sat.format(kStrSeconds, QString::number(seconds));
  if (seconds % 60 == 0) return sat.format(kStrMinutes, QString::number(seconds / 60));
  return sat.format(kStrMinutesSeconds, QString::number(seconds / 60), QString::number(seconds % 60));
}

// Keeps the dialog's texts in step with the transfer.
struct ProgressView {
  const Satellite& sat;
  QDialog* dialog;
  QString fileName;
  QElapsedTimer clock, lastShown;

  template <class T>
  T* get(int id) const { return control<T>(dialog, id); }
  void setText(int id, const QString& text) const {
    if (auto* label = get<QLabel>(id)) label->setText(text);
  }

  // Redraws at most every 100 ms unless forced; the first call always draws because lastShown is
  // not yet valid. Speed is the average since the clock started, with elapsed time clamped to 1 ms
  // so it never divides by zero. Example: 51200 of 102400 bytes after 2000 ms gives 25600 B/s,
  // shown as 25 kB/s, 50 percent and 2 seconds left.
  void show(qint64 received, qint64 total, bool force = false) {
    if (!force && lastShown.isValid() && lastShown.elapsed() < 100) return;
    lastShown.start();
    const QString done = total > 0 ? sat.format(kStrOfTotal, sizeText(sat, received), sizeText(sat, total))
                                   : sizeText(sat, received);
    setText(kCtlFile, sat.format(kStrCopied, fileName, done));
    auto* bar = get<QProgressBar>(kCtlProgress);
    const qint64 ms = std::max<qint64>(clock.elapsed(), 1);
    const qint64 perSecond = received * 1000 / ms;
    if (total > 0) {
      // Capped at 100 in case more bytes arrive than the announced total.
      const int percent = int(std::min<qint64>(received * 100 / total, 100));
      if (bar) bar->setRange(0, 100), bar->setValue(percent);
      dialog->setWindowTitle(sat.format(kStrPercentDone, QString::number(percent), fileName));
      setText(kCtlTimeLeft, perSecond > 0 ? timeText(sat, (total - received) / perSecond) : QString());
    } else if (bar) {
      bar->setRange(0, 0);
    }
    setText(kCtlSpeed, perSecond < 1024 ? sat.format(kStrBytesPerSecond, QString::number(perSecond))
                                        : sat.format(kStrKilobytesPerSecond, QString::number(perSecond / 1024)));
  }
};

// Errors counted as a failure to connect; every other error falls through to a transfer failure.
bool isConnectError(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      return true;
    default:
      return false;
  }
}

}  // namespace

int download(const QString& address, const QString& targetPath, QWidget* parent) {
  const Satellite sat;
  if (!sat.isLoaded()) return kNoSatellite;
  // Parsed tolerantly, after trimming; the URL must also carry a host.
  const QUrl url(address.trimmed(), QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    showMessage(sat, parent, sat.format(kStrInvalidUrl, address));
    return kInvalidAddress;
  }
  // Written as the program writes every whole file: staged beside the file
  // the path leads to and renamed over it once whole, a link staying a link;
  // what is no regular file or may not be written is refused before anything
  // is fetched.
  auto file = std::make_unique<tallix::StagedFile>(targetPath);
  // An empty path means the staged file refused the target, and failure() holds the reason.
  if (file->path().isEmpty()) {
    showMessage(sat, parent, sat.format(kStrCannotOpen, file->failure()));
    return kTargetFailed;
  }

  // The movie outlives the dialog whose label shows it.
  QMovie movie(sat.animationPath(kAnimation));
  std::unique_ptr<QDialog> dialog(qobject_cast<QDialog*>(sat.loadDialog(kDialog, parent)));
  // A dialog that does not load, or that is no QDialog, ends the download before any request is
  // sent.
  if (!dialog) return kNoSatellite;
  ProgressView view{sat, dialog.get(), QFileInfo(targetPath).fileName(), {}, {}};
  if (auto* label = view.get<QLabel>(kCtlAnimation); label && movie.isValid()) {
    label->setMovie(&movie);
    movie.start();
  }
  view.setText(kCtlStatus, sat.format(kStrConnecting, url.host()));
  view.setText(kCtlTimeLeft, QString());
  view.setText(kCtlSpeed, QString());
  // Forced first draw with an unknown total, so the bar starts busy.
  view.show(0, -1, true);

  QNetworkAccessManager network;
  QNetworkRequest request(url);
  // Follows redirects except those that lower security, such as https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kNoDataTimeoutMs);
  std::unique_ptr<QNetworkReply> reply(network.get(request));

  bool cancelled = false, writeFailed = false;
  qint64 received = 0, total = -1;
  QString writeError;
  QEventLoop loop;
  // abort() closes the reply, so reading stops there. After a failed write no further chunk is
  // written or counted.
  const auto take = [&] {
    if (!reply->isOpen()) return;  // aborted: nothing more to read
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty() || writeFailed) return;
    if (!file->Write(chunk, &writeError)) {
      writeFailed = true;
      reply->abort();
      return;
    }
    received += chunk.size();
  };
  // A click after the reply finished does nothing, so it cannot turn a finished download into a
  // cancelled one.
  const auto cancel = [&] {
    if (reply->isFinished()) return;
    cancelled = true;
    reply->abort();
  };
  QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
    take();
    view.show(received, total);
  });
  // The total is -1 while the server gives no length.
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, [&](qint64, qint64 t) { total = t; });
  QObject::connect(reply.get(), &QNetworkReply::redirected,
                   [&](const QUrl& to) { view.setText(kCtlStatus, sat.format(kStrRedirected, to.toDisplayString())); });
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged,
                   [&] { view.setText(kCtlStatus, sat.format(kStrConnected, reply->url().host())); });
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (auto* button = view.get<QPushButton>(kCtlCancel)) QObject::connect(button, &QPushButton::clicked, cancel);
  // Closing the dialog, for example with Escape, cancels like the button.
  QObject::connect(dialog.get(), &QDialog::rejected, cancel);

  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  view.clock.start();
  // A reply already finished would never emit finished again, and exec() would then never return.
  if (!reply->isFinished()) loop.exec();
  // Reads whatever arrived after the last readyRead.
  take();
  dialog.reset();

  // 0 when no HTTP status was received.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QNetworkReply::NetworkError error = reply->error();
  int result = kDownloaded;
  QString message;
  // Order matters: an abort from a write failure or from a cancel also ends as
  // OperationCanceledError, so both flags are checked before that error is read as a timeout.
  if (writeFailed) {
    result = kTargetFailed;
    message = sat.format(kStrCannotOpen, writeError);
  } else if (cancelled) {
    result = kCancelled;
    message = sat.string(kStrInterrupted);
  } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
    result = kTimedOut;
    message = sat.string(kStrInterrupted);
  } else if (status != 0 && (status < 200 || status > 299)) {
    result = kHttpError;
    message = sat.format(kStrDownloadError, address);
  } else if (isConnectError(error)) {
    result = kConnectFailed;
    message = sat.format(kStrConnectError, url.host());
  } else if (error != QNetworkReply::NoError || status == 0) {
    result = kTransferFailed;
    if (received > 0) message = sat.format(kStrTransferError, address);
    else message = sat.string(error == QNetworkReply::RemoteHostClosedError ? kStrNoResponse : kStrNoHttpResponse);
  } else if (QString commitError; !file->Commit(&commitError)) {
    result = kTargetFailed;
    message = sat.format(kStrCannotOpen, commitError);
  }
  // The reply is freed before the file, so nothing writes to the file once it is released.
  reply.reset();
  file.reset();  // an uncommitted file is removed before the user is told
  if (result != kDownloaded) showMessage(sat, parent, message);
  return result;
}

}  // namespace fetchwell
