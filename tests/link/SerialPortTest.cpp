/*
 * These tests drive the serial-port layer against a device simulator that the LinkFixture base
 * provides as sim, along with a counting message pump (pump) and a timing helper (timed). Each
 * test fills one SerialPortOpenRecord, opens the port into the fixture's single SerialPortState
 * and then reads, writes, cancels or pumps through that state. TearDown closes the state after
 * every test, whatever the test left open. The tests check what reaches the simulated device: line
 * settings, timing of time-outs, bytes that arrive, line errors, and the trace file.
 */
#include "tests/link/LinkTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tallix::test;

namespace {

class SerialPort : public LinkFixture {
 protected:
  // Builds the open record shared by the tests: the fixture's port number at 9600 baud, the given
  // stop bits, a 5 ms pump interval and the simulator's device path. A test changes single fields
  // before opening.
  SerialPortOpenRecord record(DWORD stopBits = 1) {
    SerialPortOpenRecord r;
    r.port = kPort;
    r.baudRate = 9600;
    r.stopBits = stopBits;
    r.pumpInterval = 5;
    r.devicePath = sim.devicePath();
    return r;
  }
  void TearDown() override {
    // The port is closed before the fixture tears down the simulator, so no test leaves the device
    // held.
    SerialPortClose(&state);
    LinkFixture::TearDown();
  }
  SerialPortState state;
};

TEST_F(SerialPort, OpensExclusivelyAndFreesThePortOnClose) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  SerialPortState second;
  // A second state cannot open the same device while the first holds it. Once the first closes,
  // the second opens.
  EXPECT_EQ(SerialPortOpen(&r, &second), SERIAL_IN_USE);
  EXPECT_EQ(SerialPortClose(&state), SERIAL_OK);
  EXPECT_EQ(SerialPortOpen(&r, &second), SERIAL_OK);
  EXPECT_EQ(SerialPortClose(&second), SERIAL_OK);
}

TEST_F(SerialPort, AMissingDeviceIsNoSuchPort) {
  QTemporaryDir dir;
  SerialPortOpenRecord r = record();
  r.devicePath = QDir(dir.path()).filePath(QStringLiteral("ttyUSB9")).toStdString();
  EXPECT_EQ(SerialPortOpen(&r, &state), SERIAL_NO_PORT);
  r.devicePath.clear();
  // With no device path the port number is looked up in a device map, and port 0 has no entry
  // there. A failed open leaves the handle at -1.
  r.port = 0;  // no COM0 in the default map
  EXPECT_EQ(SerialPortOpen(&r, &state), SERIAL_NO_PORT);
  EXPECT_EQ(state.handle, -1);
}

TEST_F(SerialPort, SetsARawEightBitLineAndRestoresTheDeviceOnClose) {
  // Only a stop-bit value of 1 leaves CSTOPB clear; 2 and 15 both set it. Every open must give a
  // raw 8-bit line with no flow control, no translation and no echo.
  for (DWORD stop : {1u, 2u, 15u}) {
    SCOPED_TRACE(stop);
    SerialPortOpenRecord r = record(stop);
    r.baudRate = 4800;
    ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
    termios t{};
    ASSERT_TRUE(sim.deviceSettings(&t));
    EXPECT_EQ(bool(t.c_cflag & CSTOPB), stop != 1);
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP | PARMRK));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
    ASSERT_EQ(SerialPortClose(&state), SERIAL_OK);
    ASSERT_TRUE(sim.deviceSettings(&t));
    // After close, the device is back to its settings from before the open: 1200 baud and one stop
    // bit.
    EXPECT_EQ(cfgetospeed(&t), speed_t(B1200));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
  }
}

TEST_F(SerialPort, UnknownStopBitsFailAndLeaveTheDeviceAsItWas) {
  SerialPortOpenRecord r = record(3);
  // The stop-bit value 3 is rejected after the device was opened. The device keeps its old speed,
  // and the exclusive hold is released, because the next open succeeds.
  EXPECT_EQ(SerialPortOpen(&r, &state), SERIAL_ERROR);
  termios t{};
  ASSERT_TRUE(sim.deviceSettings(&t));
  EXPECT_EQ(cfgetospeed(&t), speed_t(B1200));
  // The port was let go: it opens again at once.
  r.stopBits = 1;
  EXPECT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
}

TEST_F(SerialPort, RatesWithoutAConstantStillOpen) {
  SerialPortOpenRecord r = record();
  // 14400 has no termios speed constant, yet the open still succeeds.
  r.baudRate = 14400;
  EXPECT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
}

TEST_F(SerialPort, ReadsTimeOutAndKeepWaitingWhileBytesTrickleIn) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  BYTE byte = 0;
  // A single-byte read with no data waits at least the full 60 ms, and the upper bound catches a
  // wait that hangs.
  const long long spent = timed([&] { EXPECT_EQ(SerialPortReadByte(&state, &byte, 60), SERIAL_TIMEOUT); });
  EXPECT_GE(spent, 60);
  EXPECT_LT(spent, 3000);

  // Eight bytes 150 ms apart take longer than the time-out, but each comes
  // well within it of the one before.
  sim.trickle({1, 2, 3, 4, 5, 6, 7, 8}, 150).start();
  BYTE block[8] = {};
  // The time-out counts from the latest byte, not from the start of the read. Gaps of 150 ms stay
  // under 1000 ms even though the eight bytes take about 1050 ms in all.
  EXPECT_EQ(SerialPortRead(&state, block, 8, 1000), SERIAL_OK);
  EXPECT_EQ(Bytes(block, block + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(sim.finish()) << sim.error();
}

TEST_F(SerialPort, AGapLongerThanTheTimeOutEndsABlockRead) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  sim.send({1, 2}).wait(300).send({3}).start();
  BYTE block[3] = {};
  // Two bytes arrive, then 300 ms pass with nothing, which is more than the 100 ms time-out, so
  // the read ends in SERIAL_TIMEOUT without the third byte.
  EXPECT_EQ(SerialPortRead(&state, block, 3, 100), SERIAL_TIMEOUT);
  sim.finish();
}

TEST_F(SerialPort, CancelFromAPumpEndsTheWaitAndEveryLaterCall) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  pump.onPump = [&](int n) {
    // The cancel comes from inside the third pump, while the read waits, as a button handler run
    // by the pump would cause.
    if (n == 3) SerialPortCancel(&state);
  };
  BYTE block[4];
  EXPECT_EQ(SerialPortRead(&state, block, 4, 5000), SERIAL_CANCELLED);
  EXPECT_EQ(pump.pumps, 3);
  EXPECT_TRUE(SerialPortIsCancelled(&state));
  const long long spent = timed([&] {
    EXPECT_EQ(SerialPortReadByte(&state, block, 5000), SERIAL_CANCELLED);
    EXPECT_EQ(SerialPortWrite(&state, block, 1, 5000), SERIAL_CANCELLED);
    EXPECT_EQ(SerialPortWaitOutputDrained(&state, 5000, FALSE, TRUE), SERIAL_CANCELLED);
  });
  EXPECT_LT(spent, 2500);  // at once, not after the 5 s time-outs
  // After the cancel, none of the later calls pumps again or waits: the count stays at 3 and all
  // three return at once.
  EXPECT_EQ(pump.pumps, 3);
}

// The program's own pump runs the Qt event loop: a Cancel button's handler
// (here a timer) reaches a waiting read.
TEST_F(SerialPort, TheQtPumpLetsTheUserCancelAWait) {
  CQtSerialMessagePump qtPump;
  SetSerialMessagePump(&qtPump);
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  // The timer fires only when the Qt pump processes events during the wait. The lower bound of 40
  // ms leaves room for timer slack under the 50 ms delay.
  QTimer::singleShot(50, [&] { SerialPortCancel(&state); });
  BYTE byte;
  const long long spent = timed([&] { EXPECT_EQ(SerialPortReadByte(&state, &byte, 5000), SERIAL_CANCELLED); });
  EXPECT_GE(spent, 40);
  EXPECT_LT(spent, 2000);
}

TEST_F(SerialPort, WritesArriveWholeAndOnlyACancelByteGetsPastACancel) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  // The simulator expects the four bytes, then the one cancel byte, then 50 ms of silence. The
  // silence check shows that the write refused after the cancel sent nothing.
  sim.expect({0x16, 0x13, 0xFF, 0x00}).expect({0x18}).expectSilence(50).start();
  const BYTE bytes[] = {0x16, 0x13, 0xFF, 0x00};
  EXPECT_EQ(SerialPortWrite(&state, bytes, 4, 1000), SERIAL_OK);
  // A cancel throws away what the far end has not taken yet.
  ASSERT_TRUE(sim.waitReceived(4, 2000));
  SerialPortCancel(&state);
  const BYTE cancel = 0x18;
  EXPECT_EQ(SerialPortWrite(&state, bytes, 1, 1000), SERIAL_CANCELLED);
  // Only the write that ignores cancel gets through once the state is cancelled; it carries the
  // 0x18 byte the simulator expects.
  EXPECT_EQ(SerialPortWriteIgnoringCancel(&state, &cancel, 1, 500), SERIAL_OK);
  EXPECT_TRUE(sim.finish()) << sim.error();
}

TEST_F(SerialPort, TheLastBytesWrittenSurviveAnImmediateClose) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  // More than the far end's line buffer holds, so that the tail is still on
  // its way when the port closes.
  Bytes data(8000);
  // i * 7 is cut to a byte, so the pattern repeats: i = 37 gives 259, stored as 3.
  for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 7);
  sim.wait(50).expect(data).start();
  EXPECT_EQ(SerialPortWrite(&state, data.data(), DWORD(data.size()), 1000), SERIAL_OK);
  // The simulator starts reading only after 50 ms. Close must therefore let the queued tail drain,
  // or the expect of all 8000 bytes fails.
  EXPECT_EQ(SerialPortClose(&state), SERIAL_OK);
  EXPECT_TRUE(sim.finish()) << sim.error();
}

TEST_F(SerialPort, LineErrorsAreReportedOnceInTheirOrder) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  const struct {
    DWORD bits;
    int code;
  } cases[] = {{CE_BREAK | CE_FRAME, SERIAL_BREAK}, {CE_FRAME | CE_RXPARITY, SERIAL_FRAME},
               {CE_OVERRUN | CE_RXOVER, SERIAL_OVERRUN}, {CE_RXOVER | CE_RXPARITY, SERIAL_OVERFLOW},
               {CE_TXFULL, SERIAL_OVERFLOW}, {CE_RXPARITY, SERIAL_PARITY}, {CE_IOE, SERIAL_ERROR}};
  for (const auto& c : cases) {
    state.pendingErrors = c.bits;
    EXPECT_EQ(SerialPortGetError(&state, nullptr), c.code) << c.bits;
    // A second query right after returns OK, so each error is reported once and then cleared.
    EXPECT_EQ(SerialPortGetError(&state, nullptr), SERIAL_OK);
  }
  // A read reports a line error even when a byte came with it.
  sim.send({0x41}).start();
  sim.finish();
  state.pendingErrors = CE_FRAME;
  BYTE byte;
  // A byte is waiting, yet the pending frame error takes precedence over the byte.
  EXPECT_EQ(SerialPortReadByte(&state, &byte, 500), SERIAL_FRAME);
}

TEST_F(SerialPort, AFailedDeviceEndsAReadAtOnce) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  sim.hangUp().start();
  sim.finish();
  BYTE byte;
  // A hung-up device ends the read with SERIAL_ERROR well before its 3000 ms time-out.
  const long long spent = timed([&] { EXPECT_EQ(SerialPortReadByte(&state, &byte, 3000), SERIAL_ERROR); });
  EXPECT_LT(spent, 1000);
}

TEST_F(SerialPort, AClockWrapAroundNeitherEndsNorStretchesAWait) {
  SerialPortOpenRecord r = record();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  // The 32-bit clock wraps some 40 ms into the wait.
  tallix::setSerialClockOffset(0);
  tallix::setSerialClockOffset(DWORD(0) - GetMillisecondClock() - 40);
  BYTE byte;
  const long long spent = timed([&] { EXPECT_EQ(SerialPortReadByte(&state, &byte, 150), SERIAL_TIMEOUT); });
  tallix::setSerialClockOffset(0);
  // The 150 ms wait must neither end at the wrap nor run on long past it.
  EXPECT_GE(spent, 150);
  EXPECT_LT(spent, 1500);
}

TEST_F(SerialPort, PumpsAreThrottledUnlessForcedAndNeverNested) {
  SerialPortOpenRecord r = record();
  r.pumpInterval = 10000;
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  // With a 10 s interval, an unforced pump does nothing, and a forced one runs once.
  EXPECT_EQ(PumpMessages(&state, nullptr, FALSE, FALSE), SERIAL_OK);
  EXPECT_EQ(pump.pumps, 0);
  EXPECT_EQ(PumpMessages(&state, nullptr, FALSE, TRUE), SERIAL_OK);
  EXPECT_EQ(pump.pumps, 1);
  int nested = -1;
  // The handler pumps from inside a pump. That inner forced call returns OK but runs no pump, so
  // the count only reaches 2.
  pump.onPump = [&](int) { nested = PumpMessages(&state, nullptr, FALSE, TRUE); };
  PumpMessages(&state, nullptr, FALSE, TRUE);
  EXPECT_EQ(pump.pumps, 2);  // the handler's own pump did nothing
  EXPECT_EQ(nested, SERIAL_OK);
  SerialPortCancel(&state);
  // Once cancelled, even a pump that would not run reports SERIAL_CANCELLED.
  EXPECT_EQ(PumpMessages(&state, nullptr, FALSE, FALSE), SERIAL_CANCELLED);
}

TEST_F(SerialPort, TracesReceivedBytes) {
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath(QStringLiteral("trace.txt")).toStdString();
  SerialPortOpenRecord r = record();
  r.traceFile = file.c_str();
  ASSERT_EQ(SerialPortOpen(&r, &state), SERIAL_OK);
  sim.send({0x16, 0xFF}).start();
  BYTE two[2];
  ASSERT_EQ(SerialPortRead(&state, two, 2, 1000), SERIAL_OK);
  sim.finish();
  SerialPortClose(&state);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  // Each received byte becomes its own line, giving the byte in hex and decimal between
  // semicolons. The file begins with an "RCV;" line.
  EXPECT_NE(lines.find(";0x16;22;\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find(";0xff;255;\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.rfind("RCV;", 0), 0u);
}

// The trace is written as every whole file is: a FIFO at its name (here one
// with a reader, so that an open would not wait) is left alone and no trace
// is kept, whether it stood there when the trace opened or was put there
// while the trace ran (the close then says so).
TEST_F(SerialPort, TracesIntoNoFifo) {
  QTemporaryDir dir;
  const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("trace.txt")));
  const auto leftAlone = [&] {
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("trace.txt")});
  };
  ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
  // The reader is opened non-blocking and held so that opening the FIFO for writing would not
  // block the test.
  const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_FALSE(SerialPortOpenTrace(&state, fifo.constData()));
  // Opening the trace fails, and closing with no trace open still returns true.
  EXPECT_TRUE(SerialPortCloseTrace(&state));
  ::close(reader);
  leftAlone();

  ASSERT_EQ(::unlink(fifo.constData()), 0);
  // The second pass opens the trace on an ordinary name. A FIFO is made there while the trace
  // runs, and the close must then report failure and leave that FIFO as the only entry.
  ASSERT_TRUE(SerialPortOpenTrace(&state, fifo.constData()));
  SerialPortTraceByte(&state, "RCV", 0x16);
  ASSERT_EQ(::mkfifo(fifo.constData(), 0644), 0);
  EXPECT_FALSE(SerialPortCloseTrace(&state));
  leftAlone();
}

TEST(SerialDeviceMap, NumbersUsbAdaptersFirstThenRealPortsInNumericOrder) {
  QTemporaryDir dev, sys;
  // Names without a number, such as "ttyS", "tty0" and "ttyUSBx", are never listed.
  for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyS1", "ttyS0", "ttyS12", "ttyACM0", "ttyS", "tty0", "ttyUSBx"})
    QFile(QDir(dev.path()).filePath(QLatin1String(name))).open(QIODevice::WriteOnly);
  // ttyS1 has no UART behind it; ttyS12 has no sysfs entry and stays.
  for (const auto& [name, type] : {std::pair{"ttyS0", "4"}, std::pair{"ttyS1", "0"}}) {
    QDir(sys.path()).mkpath(QLatin1String(name));
    QFile f(QDir(sys.path()).filePath(QLatin1String(name) + QStringLiteral("/type")));
    f.open(QIODevice::WriteOnly);
    f.write(type);
  }
  const std::string d = dev.path().toStdString();
  const std::vector<std::string> expected = {d + "/ttyUSB2", d + "/ttyUSB10", d + "/ttyACM0", d + "/ttyS0",
                                             d + "/ttyS12"};
  // USB adapters come first, by number, so 2 before 10, then ACM devices, then ttyS ports. A ttyS
  // port is dropped when its sysfs type reads 0 and kept when it has no sysfs entry.
  EXPECT_EQ(ListSerialDevices(d, sys.path().toStdString()), expected);
  EXPECT_EQ(SerialDeviceProfileKey(3), "COM3");
}

}  // namespace
