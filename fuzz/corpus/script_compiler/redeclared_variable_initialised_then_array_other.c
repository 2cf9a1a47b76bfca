/* Points r at int n = 3, then declares char n[8]; main names r alone. */
int n = 3;
int *r = &n;
char n[8];
int main(void) {
    r;
    return 0;
}
