// A hexadecimal float: C++17 has them, JavaScript has not.
const double kBusThresholdDb = -30.0;
const double kBusRatio = 0x1p2;
