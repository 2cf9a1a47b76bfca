/* Typedefs n as int(int), so r is a function, then declares char n[8]; main declares struct n y. */
typedef int n(int);
n r;
char n[8];
int main(void) {
    struct n y; y.m;
    return 0;
}
