// WAV clips from content: decoding, the errors a content author can cause, and the
// generated sound set itself.
#include "engine/audio/AudioClipData.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "support/ContentRoots.h"
#include "support/ErrorLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace hw {
namespace {

namespace fs = std::filesystem;

// Writes the low byte first, as WAV fields are little-endian: 22050 is 0x5622 and becomes 0x22,
// 0x56. Bits above the lowest sixteen are dropped.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}
// Low half first, so that together with Put16 all four bytes come out little-endian.
void Put32(std::vector<std::uint8_t>& b, unsigned long v) {
  Put16(b, static_cast<unsigned>(v & 0xFFFF));
  Put16(b, static_cast<unsigned>(v >> 16 & 0xFFFF));
}

// A PCM WAV file of 16-bit samples.
std::vector<std::uint8_t> Wav16(const std::vector<std::int16_t>& samples, int channels, int rate) {
  std::vector<std::uint8_t> b;
  const unsigned long dataBytes = samples.size() * 2;
  for (char c : std::string("RIFF")) b.push_back(static_cast<std::uint8_t>(c));
  // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. Four samples give 44 here and a file of 52 bytes.
  Put32(b, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
  // Length of the format chunk's body, the six fields up to the bits per sample; format 1 is plain
  // PCM.
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<unsigned>(channels));
  Put32(b, static_cast<unsigned long>(rate));
  // Bytes per second, then bytes per frame, both with two bytes a sample: stereo at 22050 gives
  // 88200 and 4.
  Put32(b, static_cast<unsigned long>(rate * channels * 2));
  Put16(b, static_cast<unsigned>(channels * 2));
  Put16(b, 16);
  for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
  Put32(b, dataBytes);
  // The cast keeps the two's complement bits, so -32768 is written as 0x00, 0x80.
  for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
  return b;
}

// Gives each test a content folder of its own, named after the test, and collects the errors
// logged while it runs. The order of the members matters: root is built from dir, and errors
// refers into errorLines.
struct ClipFiles : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("hw-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  ContentRoot root{dir};
  test::ErrorLines errorLines;
  std::vector<std::string>& errors = errorLines.lines;

  ClipFiles() { fs::create_directories(dir / "audio"); }
  ~ClipFiles() override {
    // The test body has returned by now, so its local clip handles are gone before this runs.
    ForgetUnusedAudioClips();
    fs::remove_all(dir);
  }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a test loads it. Binary mode keeps a sample byte of 0x0A from being turned into a line ending
  // on Windows.
  void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / "audio" / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(ClipFiles, AWavFileLoadsOnceAndIsShared) {
  // Four samples on two channels are two frames, and samples() and length() count frames.
  Write("beep.wav", Wav16({0, 16384, -32768, 32767}, 2, 22050));
  const AudioClip a = AudioClip::Load(root, {"audio/beep.wav"});
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.channels(), 2);
  EXPECT_EQ(a.samples(), 2);
  EXPECT_EQ(a.frequency(), 22050);
  EXPECT_FLOAT_EQ(a.length(), 2.0f / 22050);
  EXPECT_EQ(a.name(), "beep");
  EXPECT_EQ(a.asset().path, "audio/beep.wav");
  // Samples are divided by 32768, a power of two, so the floats are exact and can be compared with
  // ==. The lowest sample reaches -1, the highest stays just under 1.
  const std::vector<float> expected{0, 0.5f, -1, 32767 / 32768.0f};
  EXPECT_EQ(a.data()->samples, expected);
  EXPECT_EQ(AudioClip::Load(root, {"audio/beep.wav"}), a) << "the second load is the same asset";
  EXPECT_EQ(AudioClip::Load(root, {"./audio/beep.wav"}), a) << "another spelling of the same file";
  EXPECT_TRUE(errors.empty());
}

TEST_F(ClipFiles, TheSamePathUnderAnotherContentFolderIsAnotherClip) {
  Write("beep.wav", Wav16({0, 0}, 2, 22050));
  // Lies inside the fixture's folder, so the destructor removes it too.
  const fs::path otherDir = dir / "other";
  fs::create_directories(otherDir / "audio");
  const std::vector<std::uint8_t> mono = Wav16({0, 0, 0}, 1, 11025);
  std::ofstream(otherDir / "audio" / "beep.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(mono.data()), static_cast<std::streamsize>(mono.size()));
  const AudioClip here = AudioClip::Load(root, {"audio/beep.wav"});
  // The temporary root is gone after this line, while the clip is still read below. The two files
  // differ in channels and rate, which shows that each handle has its own data.
  const AudioClip there = AudioClip::Load(ContentRoot(otherDir), {"audio/beep.wav"});
  ASSERT_FALSE(here.empty());
  ASSERT_FALSE(there.empty());
  EXPECT_NE(here, there);
  EXPECT_EQ(here.channels(), 2);
  EXPECT_EQ(there.channels(), 1);
  EXPECT_EQ(there.frequency(), 11025);
}

TEST_F(ClipFiles, ABadClipGivesAnEmptyHandleAndOneErrorNamingTheFile) {
  std::vector<std::uint8_t> truncated = Wav16(std::vector<std::int16_t>(100, 0), 1, 22050);
  // The header still promises 200 data bytes, but only 150 of them are left.
  truncated.resize(truncated.size() - 50);
  // Sixteen samples make two whole frames of eight channels, so the channel count is the one thing
  // wrong.
  std::vector<std::uint8_t> eightChannels = Wav16(std::vector<std::int16_t>(16, 0), 8, 22050);
  Write("truncated.wav", truncated);
  Write("text.wav", {'h', 'e', 'l', 'l', 'o'});
  Write("surround.wav", eightChannels);
  struct Case {
    std::string path;
    std::string says;
  };
  // Only the first three files exist. The .ogg path is refused for its extension, not as a file
  // that cannot be opened, so that check comes before the opening.
  const Case cases[] = {
      {"audio/truncated.wav", "past the end"},
      {"audio/text.wav", "not a RIFF WAVE file"},
      {"audio/surround.wav", "8 channels"},
      {"audio/missing.wav", "cannot open"},
      {"audio/music.ogg", "only .wav"},
      {"../outside.wav", "inside the content folder"},
      {"/etc/passwd.wav", "inside the content folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each case, so that the count of one below belongs to this path alone.
    errors.clear();
    EXPECT_TRUE(AudioClip::Load(root, {c.path}).empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.path), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
  }
  errors.clear();
  EXPECT_TRUE(AudioClip::Load(root, {""}).empty());
  EXPECT_TRUE(errors.empty()) << "an empty path is no asset, not an error";
}

TEST(ClipsFromSamples, BadArgumentsGiveAnEmptyClip) {
  // Each call has one fault: three channels with a whole frame, a rate of zero, then three samples
  // that leave a stereo frame half filled.
  EXPECT_TRUE(AudioClip::FromSamples("three", {0, 0, 0}, 3, 22050).empty());
  EXPECT_TRUE(AudioClip::FromSamples("no rate", {0, 0}, 1, 0).empty());
  EXPECT_TRUE(AudioClip::FromSamples("half frame", {0, 0, 0}, 2, 22050).empty());
  const AudioClip loud = AudioClip::FromSamples("loud", {2, -3}, 1, 100);
  ASSERT_FALSE(loud.empty());
  EXPECT_EQ(loud.data()->samples, (std::vector<float>{1, -1})) << "samples are kept within [-1, 1]";
}

// The generated sound set (tools/make_sounds.py): every file plays, in the one format,
// and all of it stays small.
TEST(SoundSet, EveryGeneratedClipIsShortSixteenBitMonoAtTheGameRate) {
  const fs::path audio = test::SourceContent().folder() / "audio";
  ASSERT_TRUE(fs::is_directory(audio));
  std::uintmax_t total = 0;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(audio)) {
    if (entry.path().extension() != ".wav") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++count;
    total += entry.file_size();
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bits per sample are at offset 34, so a shorter file must stop the test before that read.
    // They are taken from the raw header because decoded samples are floats.
    ASSERT_GE(bytes.size(), 36u);
    EXPECT_EQ(bytes[34], 16) << "16-bit samples";
    AudioClip::Data data;
    std::string error;
    ASSERT_TRUE(DecodeWav(bytes, data, error)) << error;
    EXPECT_EQ(data.channels, 1);
    EXPECT_EQ(data.frequency, 22050);
    EXPECT_GT(data.frames(), 0);
    // 176400 frames, which in this format are 352800 bytes.
    EXPECT_LE(data.frames(), 22050 * 8) << "a clip of at most eight seconds";
  }
  // Without a lower bound the test would pass on a folder with no clips. The size limit is a check
  // of its own: forty clips of eight seconds would take about 14 MB.
  EXPECT_GE(count, 40);
  EXPECT_LT(total, 5u * 1024 * 1024);
}

}  // namespace
}  // namespace hw
