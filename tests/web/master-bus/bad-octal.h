// An octal integer: 8 in C++, which JavaScript would read otherwise.
const double kBusThresholdDb = -30.0;
const double kBusRatio = 010;
