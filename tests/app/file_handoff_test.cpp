#include "app/file_handoff.h"

#include <gtest/gtest.h>

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "ui/list/path_bytes.h"

namespace pixmerle::app {
namespace {

// An empty list is handed over too: a second start without files brings the window to
// the front.
TEST(FileHandoff, RunningCopyReceivesTheFilesInOrderAndAcknowledges) {
    QTemporaryDir dir;
    const QString socket = handoff_socket_path(dir.filePath("Tessiva.exe.lock").toStdString());
    EXPECT_TRUE(socket.endsWith("Tessiva.exe.lock.files"));
    FileHandoffServer server;
    ASSERT_TRUE(server.listen(socket));
    QSignalSpy arrived(&server, &FileHandoffServer::filesArrived);

    const QStringList files{"/photos/一.png", "/photos/with space.jpg", "/b.gif",
                            ui::path_text(QByteArrayView("/photos/bad\xffname.png"))};
    for (const QStringList& handed : {files, QStringList()}) {
        arrived.clear();
        bool taken = false;
        // The sender blocks while it waits for the receipt; the server needs this thread's loop.
        std::thread sender([&] { taken = hand_over_files(socket, handed); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 10000));
        sender.join();
        EXPECT_TRUE(taken);
        ASSERT_EQ(arrived.count(), 1);
        EXPECT_EQ(arrived.at(0).at(0).toStringList(), handed);
    }
}

// A client that streams without ever closing its message is cut off at the bound, and the
// server keeps taking proper hand-overs.
TEST(FileHandoff, AMessageBeyondTheBoundIsDroppedAndTheClientCutOff) {
    QTemporaryDir dir;
    const QString socket = dir.filePath("Tessiva.exe.lock.files");
    constexpr qsizetype kBound = 1 << 20;
    FileHandoffServer server(kBound);
    ASSERT_TRUE(server.listen(socket));
    QSignalSpy arrived(&server, &FileHandoffServer::filesArrived);

    std::atomic<bool> cut_off = false;
    std::thread flood([&] {
        QLocalSocket client;
        client.connectToServer(socket);
        if (!client.waitForConnected(5000)) return;
        const QByteArray chunk(64 << 10, 'a');
        for (qsizetype sent = 0; sent <= kBound * 4; sent += chunk.size()) {
            client.write(chunk);
            if (!client.waitForBytesWritten(5000)) break;
        }
        client.waitForDisconnected(5000);
        cut_off = client.state() == QLocalSocket::UnconnectedState;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut_off.load(); }, 20000));
    flood.join();
    EXPECT_EQ(arrived.count(), 0);

    bool taken = false;
    std::thread sender([&] { taken = hand_over_files(socket, {"/a.png"}); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived.count() == 1; }, 10000));
    sender.join();
    EXPECT_TRUE(taken);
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
