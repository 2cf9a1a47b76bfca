/* Sets r from the enumeration constant n, then declares char n[8]; main takes &r. */
enum E { n };
enum E r = n;
char n[8];
int main(void) {
    &r;
    return 0;
}
