// A read that cannot end until the test lets it: the data comes from a
// FIFO that the test writes only when it is ready to, on a thread of its
// own.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QByteArray>
#include <QString>

namespace xelt::tools::test {

class Fifo {
public:
    explicit Fifo(const QString& path) : path_(path) { ok_ = mkfifo(path.toLocal8Bit().constData(), 0600) == 0; }
    bool ok() const { return ok_; }
    // Writes `data` once the reader has opened it, on a thread of its own;
    // gives up after a minute without a reader rather than hang the test.
    void feed(const QByteArray& data) {
        writer_ = std::thread([path = path_.toLocal8Bit(), data] {
            int fd = -1;
            for (int i = 0; i < 6000 && fd < 0; ++i) {
                fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fd < 0) return;
            ::fcntl(fd, F_SETFL, 0);  // blocking from here: the reader is there
            for (qsizetype done = 0; done < data.size();) {
                const ssize_t n = ::write(fd, data.constData() + done, static_cast<std::size_t>(data.size() - done));
                if (n <= 0) break;
                done += n;
            }
            ::close(fd);
        });
    }
    // Waits for the writer: its data has been read by then.
    void join() {
        if (writer_.joinable()) writer_.join();
    }
    ~Fifo() { join(); }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

private:
    QString path_;
    bool ok_ = false;
    std::thread writer_;
};

}  // namespace xelt::tools::test
