// The letters of the KindLine and the ClassLine. Pass 4 gives every token of
// a statement one kind letter and, from it, one class letter; passes 5 to 9
// decide what a statement is from these letters alone, and the code
// generator's shape tables are written in the kind letters ("0=1+Y" is
// "r0 = r1 + k").
//
// Kind letters
//   operands    '0' '1' '2' '3'  registers and constants ("%hhhh"): the
//                                first, second, ... distinct one of the
//                                statement, counted again after each ")"
//               '5' '6' '7' '8'  16-bit variables ("%hhhhhhhh"), numbered alike
//               'B'  a bit ("%hhhh.b")     'Y'  a literal ("#hhhh")
//               'X'  a 16-bit literal      'w'  the W register
//   assignment  '='  =     'p'  +=    'm'  -=    'a'  &=    'o'  |=    'x'  ^=
//               'b'  ->    'i'  ++    'd'  --
//   comparison  'e'  ==    'n'  !=    '<'  <     '>'  >
//               'l'  >= =>            'g'  <= =<
//   arithmetic  '+'  '-'  '&'  '|'  '^'  '~'  as themselves   'S'  >>   's'  <<
//   logic       'q'  &&    'Q'  ||
//   words       'I'  if    'E'  else  'W'  while 'V'  do    'K'  break 'C'  continue
//               'O'  a PIC mnemonic, or a pseudo-instruction (banksel, pagesel)
//                    as the first token
//               'f'  any other name (a built-in function, or a name nothing
//                    defined)
//   directives  '@'  #lbl and "name:"   'N'  #cnf   'P'  #print
//               'T'  #dat   'R'  #org   (after these two no letter follows)
//   brackets    '('  ')'  '{'  '}'
// Pass 6 writes the block number in front of the letters of a condition
// (see forms/record.h).
//
// Class letters: 'D' every operand, '=' every assignment, '?' every
// comparison, '$' every arithmetic operator, '&' for &&, '|' for ||; the
// words, directives and brackets are their own class; every other byte '_'.
#pragma once

// Operands.
constexpr char kKindRegister = '0';   // the first; '0' + n the n-th
constexpr char kKindWide = '5';       // the first; '5' + n the n-th
constexpr int kNumberedOperands = 4;  // of each kind in one numbering
constexpr char kKindBit = 'B';
constexpr char kKindLiteral = 'Y';
constexpr char kKindWideLiteral = 'X';
constexpr char kKindW = 'w';
// Assignments.
constexpr char kKindAssign = '=';
constexpr char kKindAddAssign = 'p';
constexpr char kKindSubAssign = 'm';
constexpr char kKindAndAssign = 'a';
constexpr char kKindOrAssign = 'o';
constexpr char kKindXorAssign = 'x';
constexpr char kKindAssignTo = 'b';
constexpr char kKindIncrement = 'i';
constexpr char kKindDecrement = 'd';
// Comparisons.
constexpr char kKindEqual = 'e';
constexpr char kKindNotEqual = 'n';
constexpr char kKindLess = '<';
constexpr char kKindGreater = '>';
constexpr char kKindAtLeast = 'l';
constexpr char kKindAtMost = 'g';
// Arithmetic.
constexpr char kKindPlus = '+';
constexpr char kKindMinus = '-';
constexpr char kKindBitAnd = '&';
constexpr char kKindBitOr = '|';
constexpr char kKindBitXor = '^';
constexpr char kKindComplement = '~';
constexpr char kKindShiftRight = 'S';
constexpr char kKindShiftLeft = 's';
// Logic.
constexpr char kKindAnd = 'q';
constexpr char kKindOr = 'Q';
// Words.
constexpr char kKindIf = 'I';
constexpr char kKindElse = 'E';
constexpr char kKindWhile = 'W';
constexpr char kKindDo = 'V';
constexpr char kKindBreak = 'K';
constexpr char kKindContinue = 'C';
constexpr char kKindMnemonic = 'O';
constexpr char kKindName = 'f';
// Directives.
constexpr char kKindLabel = '@';
constexpr char kKindConfig = 'N';
constexpr char kKindPrint = 'P';
constexpr char kKindData = 'T';
constexpr char kKindOrigin = 'R';
// Brackets.
constexpr char kKindOpen = '(';
constexpr char kKindClose = ')';
constexpr char kKindBegin = '{';
constexpr char kKindEnd = '}';

// Classes.
constexpr char kClassOperand = 'D';
constexpr char kClassAssign = '=';
constexpr char kClassCompare = '?';
constexpr char kClassArith = '$';
constexpr char kClassAnd = '&';
constexpr char kClassOr = '|';
constexpr char kClassOther = '_';

// The class of every kind letter, built from one row per class.
struct ClassMap {
    char of[256] = {};
    constexpr ClassMap() {
        struct Row {
            char cls;
            const char* kinds;
        };
        // '4', '9' and 'Z' are operands too, though pass 4 gives none of them.
        const Row rows[] = {
            {kClassOperand, "0123456789BXYZw"},
            {kClassAssign, "=abdimopx"},
            {kClassCompare, "<>egln"},
            {kClassArith, "&+-^|~Ss"},
            {kClassAnd, "q"},
            {kClassOr, "Q"},
            {0, "(){}@CEIKNOPRTVWf"},  // each its own class
        };
        for (char& c : of) c = kClassOther;
        for (const Row& row : rows)
            for (const char* k = row.kinds; *k; k++) of[static_cast<unsigned char>(*k)] = row.cls ? row.cls : *k;
    }
};
inline constexpr ClassMap kClassMap;

inline char class_letter(char kind) { return kClassMap.of[static_cast<unsigned char>(kind)]; }
