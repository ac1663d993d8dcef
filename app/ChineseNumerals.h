// Numbers written in Chinese: the digits of a year (二○二六) and amounts of money in capital
// numerals with the units of the financial style (壹仟零伍元伍角整).
#pragma once

#include <QString>

QString DigitsToChinese(int n);
// Amounts of any size: above the 仟亿 place the units go on 万, 拾, 佰, 仟, 亿 ... so that no
// digit is ever dropped.
QString AmountToChineseCapital(double amount);
// out = the capital digit (none for 0) and the unit of its position (0 the yuan, -1 角, -2 分,
// positive positions to the left); a zero only keeps the unit at multiples of four.
void CapitalDigitWithUnit(short digit, short position, QString &out);
