int f1(char @p) { return *p + 1; }
int g(