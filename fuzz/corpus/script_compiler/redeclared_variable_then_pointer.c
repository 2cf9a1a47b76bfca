/* Declares int n and points r at it, then redeclares n as a pointer to int; main takes sizeof(n). */
int n;
int *r = &n;
int *n;
int main(void) {
    sizeof(n);
    return 0;
}
