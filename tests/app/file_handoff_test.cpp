#include "app/file_handoff.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

namespace pixmerle::app {
namespace {

TEST(FileHandoff, RunningCopyReceivesTheFilesInOrderAndAcknowledges) {
    QTemporaryDir dir;
    const QString socket = handoff_socket_path(dir.filePath("Tessiva.exe.lock").toStdString());
    EXPECT_TRUE(socket.endsWith("Tessiva.exe.lock.files"));
    FileHandoffServer server;
    ASSERT_TRUE(server.listen(socket));
    QSignalSpy arrived(&server, &FileHandoffServer::filesArrived);

    const QStringList files{"/photos/一.png", "/photos/with space.jpg", "/b.gif"};
    bool taken = false;
    // The sender blocks while it waits for the receipt; the server needs this thread's loop.
    std::thread sender([&] { taken = hand_over_files(socket, files); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 10000));
    sender.join();
    EXPECT_TRUE(taken);
    ASSERT_EQ(arrived.count(), 1);
    EXPECT_EQ(arrived.at(0).at(0).toStringList(), files);
}

TEST(FileHandoff, NobodyListeningMeansNotHandedOver) {
    QTemporaryDir dir;
    EXPECT_FALSE(hand_over_files(dir.filePath("none.files"), {"/a.png"}));
}

TEST(FileHandoff, SocketLeftByAKilledCopyIsTakenOver) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("Tessiva.exe.lock.files");
    {
        QLocalServer stale;
        ASSERT_TRUE(stale.listen(socket));
    }
    QFile(socket).open(QIODevice::WriteOnly);  // a leftover file of that name
    FileHandoffServer server;
    EXPECT_TRUE(server.listen(socket));
}

}  // namespace
}  // namespace pixmerle::app
