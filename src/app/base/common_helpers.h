#pragma once
// Small free functions shared by many subsystems.

#include <QString>

class QObject;

namespace dj {

// The object itself or its nearest ancestor whose object name is exactly
// `name`; null when there is none.
QObject* findAncestor(QObject* object, const QString& name);

// The value among bpm x 2^k (k any integer) nearest to `reference`, the
// larger one on a tie. Returns `bpm` unchanged when either value is not a
// positive finite number.
float getOptimumBPM(float reference, float bpm);

// A random identifier of 32 lower-case hexadecimal digits in groups
// 8-4-4-4-4-8 joined by "-" (37 characters), with "4" at index 14 and "8"
// at index 19. Drawn from the system's secure random source.
QString generateUID4String();

// The value of one ASCII hexadecimal digit (either case), or -1 for any
// other character.
int hexDigitValue(char16_t c);

// The platform the program was built for.
bool isMac();
bool isWinXp();

} // namespace dj
