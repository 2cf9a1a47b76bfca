/* Points r at int n(), then declares int n[4]; main calls (*r)(1). */
int n();
int (*r)() = n;
int n[4];
int main(void) {
    (*r)(1);
    return 0;
}
