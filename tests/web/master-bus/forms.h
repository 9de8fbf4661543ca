// Every form of a setting that the page's script must read, one setting each.
#pragma once

const double kBusPlain = -30.0;
const double kBusTrailingComment = 4.0; // a comment after the value
const double kBusBlockComment = /* before */ 50.0 /* after */;
/* A setting in a comment is none: const double kBusCommented = 1.0;
   // nor in a line comment inside it */
const double kBusExponent = 1e-3;
const double kBusUpperExponent = 2.5E+1;
const double kBusFloatSuffix = 0.25f;
const float kBusAsFloat = 1.5F;
const long double kBusAsLongDouble = 2.0L;
constexpr double kBusAsConstexpr = 5.75;
static const double kBusAsStatic = .5;
inline constexpr double kBusAsInline = 5.;
const double kBusInteger = 4;
const double kBusSpacedSign = - 1.5;
const double kBusPlusSign = +60.0;
const double kBusSeparators = 1'000.5;
const double kBusLeadingZeros = 00.5;
const double kBusBraces{ 0.125 };
const double kBusEqualsBraces = {3e2};
const double kBusTwoLines =
    -1.5;
	const   double	kBusTabs   =   7.0  ;
