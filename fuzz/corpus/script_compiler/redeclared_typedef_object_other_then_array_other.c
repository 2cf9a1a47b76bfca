/* Typedefs n as double and declares r with it, then declares char n[8]; main calls n(1). */
typedef double n;
n r;
char n[8];
int main(void) {
    n(1);
    return 0;
}
