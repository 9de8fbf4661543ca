// An expression: the page would have to evaluate C++.
const double kBusThresholdDb = -30.0;
const double kBusRatio = 4.0 * 2;
