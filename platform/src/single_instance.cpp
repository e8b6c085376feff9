#include "platform/single_instance.h"

#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

namespace platform {
namespace {
constexpr int kConnectTimeoutMs = 500;
constexpr char kRaiseRequest[] = "raise\n";
}  // namespace

std::string SingleInstanceName() { return "bransomelle_superhost-" + std::to_string(::getuid()); }

bool AskRunningInstanceToRaise(const std::string& name) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(name));
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  socket.write(kRaiseRequest);
  socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return true;
}

SingleInstanceServer::SingleInstanceServer(const std::string& name, std::function<void()> onRaise)
    : server_(std::make_unique<QLocalServer>()), onRaise_(std::move(onRaise)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QString serverName = QString::fromStdString(name);
  if (!server_->listen(serverName)) {
    // A socket left behind by a crashed instance: nobody answered on it.
    QLocalServer::removeServer(serverName);
    server_->listen(serverName);
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) {
      QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
      if (onRaise_) onRaise_();
    }
  });
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::IsListening() const { return server_->isListening(); }

}  // namespace platform
