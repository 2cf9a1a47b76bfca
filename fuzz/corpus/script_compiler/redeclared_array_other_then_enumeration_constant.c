/* Points r at the char array n, then makes n an enumeration constant; main reads r.m. */
char n[8];
char *r = n;
enum E { n };
int main(void) {
    r.m;
    return 0;
}
