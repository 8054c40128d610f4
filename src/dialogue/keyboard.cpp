#include "dialogue/keyboard.h"

#include "records/channels.h"

namespace korvan {

void ask(const Layout& prompt, const Layout& answer, std::initializer_list<Target> targets) {
  static const Layout unreadable("(' THE ANSWER IS NOT A NUMBER, PLEASE TYPE IT AGAIN')");
  while (true) {
    write(kScreen, prompt);
    if (read(kKeyboard, answer, targets) != ReadStatus::error) return;
    write(kScreen, unreadable);
  }
}

char read_answer() {
  static const Layout one_character("(A1)");
  char answer = ' ';
  read(kKeyboard, one_character, {&answer});
  return answer;
}

bool ask_yes(const Layout& prompt) {
  write(kScreen, prompt);
  const char answer = read_answer();
  return answer == 'Y' || answer == 'y';
}

}  // namespace korvan
