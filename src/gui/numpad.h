// The system's numeric keyboard, as the sprint length and the settings fields ask for a number.
#pragma once

// Opens the numeric keypad (one button, at most maxDigits digits, fixed-width digits, an
// empty or blank entry refused) showing initial, and blocks until it closes. True, with
// the number in value, only when the text is a plain decimal number: digits and nothing
// else, so neither a cancelled keyboard nor a sign or a blank changes anything.
bool askNumber(unsigned maxDigits, char const* initial, unsigned long& value);
