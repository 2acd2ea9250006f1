#include "speak/speaker.hpp"

#include <gtest/gtest.h>

namespace korvelin::speak {
namespace {

// A voice that keeps what it was asked to say and speaks until told it has ended.
class HeldVoice : public Voice {
 public:
  bool say(const std::string& phrase, std::string* error) override {
    if (!failure.empty()) {
      *error = failure;
      return false;
    }
    said.push_back(phrase);
    speaking_ = true;
    return true;
  }
  bool speaking() override { return speaking_; }
  void end() { speaking_ = false; }

  std::vector<std::string> said;
  std::string failure;

 private:
  bool speaking_ = false;
};

TEST(Speaker, SaysOnePhraseAtATimeTheFreshestWhenTheVoiceEnds) {
  HeldVoice voice;
  Speaker speaker(voice, Choice{}, 3.0, nullptr);
  run::RunModel run;
  run.start(1000);
  speaker.look(run, 0);
  run.press(3, 1001);
  speaker.look(run, 0.1);
  ASSERT_EQ(voice.said, std::vector<std::string>{"car three"});
  // While car three is said, car five crosses twice and car one once: car five's first press
  // is old news by the time the voice is free.
  run.press(5, 1002);
  speaker.look(run, 0.2);
  run.press(1, 1003);
  run.press(5, 1062);
  speaker.look(run, 0.3);
  EXPECT_EQ(voice.said.size(), 1u);
  voice.end();
  speaker.voiceEnded(0.5);
  EXPECT_EQ(voice.said, (std::vector<std::string>{"car three", "car one; car five, one oh zero zero"}));
  // Nothing waits: the voice stays silent after its end.
  voice.end();
  speaker.voiceEnded(0.9);
  EXPECT_EQ(voice.said.size(), 2u);
  // A press that waited past the limit is never said.
  run.press(1, 1063);
  voice.said.clear();
  speaker.look(run, 1.0);
  ASSERT_EQ(voice.said.size(), 1u);
  run.press(3, 1064);
  speaker.look(run, 1.1);
  voice.end();
  speaker.voiceEnded(4.5);
  EXPECT_EQ(voice.said.size(), 1u);
}

TEST(Speaker, TellsEachNewReasonAPhraseCannotBeSaidOnce) {
  HeldVoice voice;
  std::vector<std::string> told;
  Speaker speaker(voice, Choice{}, 3.0, [&](const std::string& why) { told.push_back(why); });
  run::RunModel run;
  run.start(1000);
  speaker.look(run, 0);
  voice.failure = "no voice";
  for (int i = 1; i <= 3; ++i) {
    run.press(i, 1000 + i);
    speaker.look(run, i);
  }
  voice.failure = "another";
  run.press(4, 1004);
  speaker.look(run, 4);
  EXPECT_EQ(told, (std::vector<std::string>{"no voice", "another"}));
  voice.failure.clear();
  run.press(5, 1005);
  speaker.look(run, 5);
  EXPECT_EQ(voice.said, std::vector<std::string>{"car five"});
}

}  // namespace
}  // namespace korvelin::speak
