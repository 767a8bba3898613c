// L10n: placeholder answering every key with itself until the catalog lands.
#include "config/l10n.h"

String L10n::get(StringView key) const {
    return String(key);
}

void L10n::loadLanguage(String const&) {}

absl::btree_set<String> L10n::getCodes() {
    return {};
}

unsigned int L10n::getFlag(String const&) {
    return 13;
}
