/* Points r at extern int n, then declares char n[8]; main reads r->m. */
extern int n;
int *r = &n;
char n[8];
int main(void) {
    r->m;
    return 0;
}
